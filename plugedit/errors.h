// The error trap: every run-time failure of plugedit (files, printer,
// arithmetic) ends as one of six message texts in the shared error message,
// and the operation that met it carries on with its next step.
//
// A failing step throws Failure{code}; the operation runs each step that may
// fail through attempt(), which catches it, records the code and message, and
// returns so the next step runs. Nothing here shows the message: operations
// test state().error_message for emptiness (clearing it before the step).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plugedit/error_codes.h"

namespace plugedit {

struct Failure {
  int code;
  int err_no = 0;           // the errno behind it, when a system call failed
  std::string reason = {};  // the failing call's own words, when it had better ones
};

// The Failure of a failed system call's errno.
Failure failure_from_errno(int err);

// The message of an error code: "Illegal Function Call", "Bad File Name",
// "File Not Found", "Past End of FIle", "Drive not Ready", or for any other
// code "Unexpected Dumb Error".
std::string error_message_for(int code);

// Records a failure: the last error code, the shared error message and,
// from err_no, the system's reason where the message does not say it.
void trap(int code, int err_no = 0, const std::string& reason = {});

// The shared error message for an alert: with the system's reason, when
// there is one, on a line of its own ("Unexpected Dumb Error|No space left
// on device").
std::string error_alert_text();

// Runs one step. A Failure (or any other exception of the standard library,
// which counts as an unexpected error) is trapped and false returned; the
// program's own control exceptions (ending the program, the test script
// running out) pass through untouched.
bool attempt(const std::function<void()>& step);

// The error code of a failed system call's errno.
int code_from_errno(int err);

// Reads at most max_bytes of the file for loading; a failure throws the
// Failure of its errno (a missing file: File Not Found; a folder, a device or
// a FIFO, which pc::read_file refuses: Bad File Name).
std::vector<uint8_t> read_for_loading(const std::string& name, size_t max_bytes);

}  // namespace plugedit
