#include "pc/heap.h"

#include <malloc.h>

namespace pc {

long heap_free_bytes() {
  _HEAPINFO h{};
  long free = 0;
  int r;
  while ((r = _heapwalk(&h)) == _HEAPOK) {
    if (h._useflag == _FREEENTRY) free += static_cast<long>(h._size);
  }
  return free;
}

}  // namespace pc
