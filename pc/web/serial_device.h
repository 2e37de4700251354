// The page's serial device: the port the user picked in the browser's own
// chooser (Web Serial, navigator.serial), driven raw 8N1 with no flow
// control. The page hands the chosen port to the module (Module.webSerial.use,
// web/serial.js) before an operation; every COM port maps to it.
//
// Web Serial is asynchronous and the programmer link is not: a wait for bytes
// suspends the C++ (emscripten's Asyncify) until the port's read loop brings
// some, the device goes, or the time is up, and the browser runs meanwhile.
#pragma once

#include "pc/serial.h"  // make_serial_device gives the chosen port, whatever the path
