// plugedit's start-up, title window, main key loop, function-key dispatcher
// and the zero-memory confirmation.
#pragma once

namespace plugedit {

// The whole program: start-up, title window, main screen, then the main key
// loop until the quit dialog ends it. Returns the exit status (0). Expects
// program-load state (reset_state() and friends in tests).
int run();

// Shows the title window and waits for a key, which stays pending.
void title_window();

// Reads keys (blocking, no CPU while idle) and hands every key whose name
// begins with "F" or "SF" to the dispatcher; drops every other key. Returns
// 0 once the quit dialog has said goodbye.
int main_key_loop();

// Runs the operation of the shared key name, then chains: while an operation
// leaves a different key name, that one runs next; once the key is used up
// the function-key bar is redrawn.
void dispatch();

// F9's question "Zero Memory Bits? ": "Y" (either case) clears the escape
// flag; any other key sets it and is left in the shared key name.
void zero_memory_confirmation();

// Puts every part of the program back to program-load state (tests).
void reset_program();

}  // namespace plugedit
