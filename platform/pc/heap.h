// Inside the platform: the heap's limit and counts (the tests set the limit; a request beyond it
// is run-time error 203), and what a reset does with it.
#pragma once

#include <cstddef>

// The heap the programs allocate from (HeapAllocate) holds at most this many bytes; a request
// beyond it is run-time error 203. Reset with the machine. 0 = no limit.
void SetHeapLimit(std::size_t bytes);
std::size_t HeapLiveAllocations();
std::size_t HeapBytesInUse();

namespace machine {

// Gives back every block still allocated, kept for reuse or not, and clears the counts and the
// limit (a program's end gives back what it held, as DOS does).
void ResetHeap();

}  // namespace machine
