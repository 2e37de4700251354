// Where each of plugedit's windows opens and in which colours: the inner
// area on the screen (rows 1-25, columns 1-80), text, frame and title
// colours, and the frame. Windows whose place or title depends on what they
// show start from these and adjust that one field where they open.
#pragma once
#include "plugedit/toolkit/toolkit.h"

namespace plugedit::layouts {

using toolkit::FrameStyle;
using toolkit::WindowLayout;
using namespace toolkit::colour;

// The title window shown at start.
inline const WindowLayout kTitle = {.top = 6,
                                    .left = 11,
                                    .bottom = 15,
                                    .right = 67,
                                    .text_fg = yellow,
                                    .text_bg = light_magenta,
                                    .frame_fg = yellow,
                                    .frame_bg = light_magenta,
                                    .highlight_fg = white,
                                    .modal = true,
                                    .frame = FrameStyle::Double,
                                    .title = ""};

// F9's question.
inline const WindowLayout kZeroMemory = {.top = 12,
                                         .left = 24,
                                         .bottom = 16,
                                         .right = 53,
                                         .text_fg = yellow,
                                         .text_bg = grey,
                                         .frame_fg = yellow,
                                         .frame_bg = grey,
                                         .highlight_fg = light_red,
                                         .modal = true,
                                         .frame = FrameStyle::Double,
                                         .title = ""};

// F10's question and the goodbye window after it.
inline const WindowLayout kQuit = {.top = 12,
                                   .left = 20,
                                   .bottom = 18,
                                   .right = 60,
                                   .text_fg = yellow,
                                   .text_bg = light_magenta,
                                   .frame_fg = light_cyan,
                                   .frame_bg = light_magenta,
                                   .highlight_fg = white,
                                   .frame = FrameStyle::Double,
                                   .title = ""};
inline const WindowLayout kGoodbye = {.top = 12,
                                      .left = 30,
                                      .bottom = 14,
                                      .right = 48,
                                      .text_fg = white,
                                      .text_bg = black,
                                      .frame_fg = light_cyan,
                                      .frame_bg = black,
                                      .highlight_fg = white,
                                      .frame = FrameStyle::Double,
                                      .title = ""};

// The channel editor's grid (16 channels a page).
inline const WindowLayout kGrid = {.top = 4,
                                   .left = 4,
                                   .bottom = 20,
                                   .right = 76,
                                   .text_fg = yellow,
                                   .text_bg = black,
                                   .frame_fg = white,
                                   .frame_bg = black,
                                   .highlight_fg = light_cyan,
                                   .frame = FrameStyle::Double,
                                   .title = "2M Syntor X"};
// The scan list of one channel: two rows, placed under that channel's row
// (top and bottom are set where it opens).
inline const WindowLayout kScanList = {.top = 6,
                                       .left = 26,
                                       .bottom = 7,
                                       .right = 74,
                                       .text_fg = yellow,
                                       .text_bg = black,
                                       .frame_fg = white,
                                       .frame_bg = black,
                                       .highlight_fg = light_cyan,
                                       .movable = true,
                                       .frame = FrameStyle::Single,
                                       .title = "ScanList"};
// The key help line of the editor's column, on the bottom row.
inline const WindowLayout kKeyHelp = {.top = 24,
                                      .left = 8,
                                      .bottom = 24,
                                      .right = 72,
                                      .text_fg = yellow,
                                      .text_bg = blue,
                                      .frame_fg = light_cyan,
                                      .frame_bg = blue,
                                      .highlight_fg = white,
                                      .modal = true,
                                      .frame = FrameStyle::Double,
                                      .title = ""};

// The file-name dialogs of F4 and F3.
inline const WindowLayout kSaveName = {.top = 14,
                                       .left = 3,
                                       .bottom = 17,
                                       .right = 23,
                                       .text_fg = yellow,
                                       .text_bg = magenta,
                                       .frame_fg = yellow,
                                       .frame_bg = magenta,
                                       .highlight_fg = yellow,
                                       .modal = true,
                                       .frame = FrameStyle::Single,
                                       .title = "Write to File"};
inline const WindowLayout kLoadName = {.top = 14,
                                       .left = 3,
                                       .bottom = 17,
                                       .right = 23,
                                       .text_fg = yellow,
                                       .text_bg = magenta,
                                       .frame_fg = yellow,
                                       .frame_bg = magenta,
                                       .highlight_fg = yellow,
                                       .modal = true,
                                       .frame = FrameStyle::Double,
                                       .title = "Load from File"};
// The progress window of a load or save.
inline const WindowLayout kFileProgress = {.top = 14,
                                           .left = 28,
                                           .bottom = 17,
                                           .right = 43,
                                           .text_fg = yellow,
                                           .text_bg = blue,
                                           .frame_fg = light_cyan,
                                           .frame_bg = blue,
                                           .highlight_fg = white,
                                           .frame = FrameStyle::Single,
                                           .title = "Data"};
// The list of matching files: one row per name (top, bottom and the title
// with the mask are set where it opens).
inline const WindowLayout kFileList = {.top = 12,
                                       .left = 30,
                                       .bottom = 12,
                                       .right = 58,
                                       .text_fg = white,
                                       .text_bg = black,
                                       .frame_fg = white,
                                       .frame_bg = black,
                                       .highlight_fg = yellow,
                                       .modal = true,
                                       .frame = FrameStyle::Single,
                                       .title = ""};
// The question before a file is written over.
inline const WindowLayout kOverwrite = {.top = 14,
                                        .left = 26,
                                        .bottom = 17,
                                        .right = 53,
                                        .text_fg = yellow,
                                        .text_bg = blue,
                                        .frame_fg = yellow,
                                        .frame_bg = blue,
                                        .highlight_fg = white,
                                        .modal = true,
                                        .frame = FrameStyle::Single,
                                        .title = ""};

// F5's and F6's help pages (the title is set where it opens).
inline const WindowLayout kHelp = {.top = 6,
                                   .left = 4,
                                   .bottom = 22,
                                   .right = 76,
                                   .text_fg = yellow,
                                   .text_bg = blue,
                                   .frame_fg = white,
                                   .frame_bg = blue,
                                   .highlight_fg = light_cyan,
                                   .movable = true,
                                   .frame = FrameStyle::Single,
                                   .title = ""};

// The memory view of F2 and Shift-F7.
inline const WindowLayout kMemory = {.top = 4,
                                     .left = 6,
                                     .bottom = 21,
                                     .right = 75,
                                     .text_fg = light_red,
                                     .text_bg = blue,
                                     .frame_fg = light_red,
                                     .frame_bg = blue,
                                     .highlight_fg = yellow,
                                     .frame = FrameStyle::Double,
                                     .title = ""};

// The small window that says what an encode or decode is doing.
inline const WindowLayout kProgress = {.top = 8,
                                       .left = 4,
                                       .bottom = 10,
                                       .right = 20,
                                       .text_fg = light_green,
                                       .text_bg = green,
                                       .frame_fg = light_cyan,
                                       .frame_bg = green,
                                       .highlight_fg = white,
                                       .frame = FrameStyle::Single,
                                       .title = ""};

}  // namespace plugedit::layouts
