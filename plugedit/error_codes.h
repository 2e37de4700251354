// The error numbers of the error trap (errors.h), apart from it: the codecs
// name the error a record meets without reaching the trap.
#pragma once

namespace plugedit {

// The error numbers all of the program's reporting uses.
namespace error {
constexpr int kIllegalFunctionCall = 5;
constexpr int kOverflow = 6;
constexpr int kBadFileNameOrNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kPastEndOfFile = 62;
constexpr int kBadFileName = 64;
constexpr int kDeviceUnavailable = 68;
constexpr int kDiskNotReady = 71;
constexpr int kDeviceFault = 25;  // a printer fault: one of "every other"
}  // namespace error

}  // namespace plugedit
