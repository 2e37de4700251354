// Free memory as the heap allocator counts it, for modgen's free-memory box
// (DOS reported the bytes left in the program's heap).
#pragma once

namespace pc {

// The free bytes the C library's allocator holds: glibc's mallinfo2 fordblks
// (freed chunks plus the untouched top of the heap) on POSIX, the free blocks
// of the C runtime's heap on Windows.
long heap_free_bytes();

}  // namespace pc
