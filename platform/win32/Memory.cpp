#include "platform/Memory.h"
#include "platform/SystemServices.h"

#include <windows.h>

// The system gives a large allocation its pages as they are touched, and large pages need a privilege that a user
// does not hold: there is nothing to ask for.
void AdviseLargeRoom(char*, std::size_t) {}

// Memory runs out on Windows when the system's commit limit is reached, not the address space, of which a 64-bit
// process has 128 TB: address space only reserved and given up would leave the box and the dialogs no more to commit
// than before, so the reserve is committed. It counts against that limit (the commit size that Task Manager shows
// takes it in), and costs neither memory nor the paging file as long as its pages are never touched.
void* MapReserve(std::size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS); }

void UnmapReserve(void* reserve, std::size_t) { VirtualFree(reserve, 0, MEM_RELEASE); }

// The system's heap is one for all threads already.
void ShareOneHeap() {}
