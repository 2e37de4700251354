// The program's one channel table and image, alive for the whole run, and
// the codec's forms on them. The codec (channels, codec, rowformat) works
// on the table and image it is given; these are plugedit's own state.
#pragma once

#include "plugedit/channels.h"
#include "plugedit/codec.h"
#include "plugedit/rowformat.h"

namespace plugedit {

struct PlugData {
  ChannelTable table;
  Image image;
};

PlugData& plug_data();
// Program-load state (the reset values), so that each test starts clean.
void reset_plug_data();

void table_reset();                                             // table_reset of plug_data()
[[nodiscard]] int encode(const EncodeProgress& progress = {});  // its table into its image
void decode(const DecodeProgress& progress = {});               // its image into its table
RowCells row_cells(int n);                                      // channel n (1-32) of its table

}  // namespace plugedit
