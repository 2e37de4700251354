/*
 * Keeps the single table and image in a function-local static, built on first use, and passes them
 * to the codec overloads that take both as arguments.
 */
#include "plugedit/plug_data.h"

namespace plugedit {

PlugData& plug_data() {
  static PlugData data;
  return data;
}

void reset_plug_data() { plug_data() = PlugData{}; }

void table_reset() { table_reset(plug_data().table, plug_data().image); }

int encode(const EncodeProgress& progress) {
  return encode(plug_data().table, plug_data().image, progress);
}

void decode(const DecodeProgress& progress) { decode(plug_data().image, plug_data().table, progress); }

RowCells row_cells(int n) { return row_cells(plug_data().table[n], n); }

}  // namespace plugedit
