#include "pc/heap.h"

#include <malloc.h>

namespace pc {

long heap_free_bytes() {
  struct mallinfo2 mi = mallinfo2();
  return static_cast<long>(mi.fordblks);
}

}  // namespace pc
