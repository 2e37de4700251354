// The channel-table operations the dispatcher runs, each with the window it
// shows while it works: the table reset, encoding ("Thinking") and decoding
// ("Unsorting").
#pragma once

namespace plugedit {

// Unless the escape flag is set: every channel to its reset values, every
// image cell "FF", current channel 1.
void reset_channel_table();

// Encodes the channel table into the image behind the "Thinking" window;
// current channel 1 afterwards. A failure goes to the error trap.
void encode_image();

// Rebuilds the channel table from the image behind the "Unsorting" window,
// then leaves the screen cleared black on blue with the current channel 1.
// With the escape flag set (the load was abandoned) it only closes all
// windows and clears the screen.
void decode_image();

}  // namespace plugedit
