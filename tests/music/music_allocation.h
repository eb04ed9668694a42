// Allocation failure on demand for the music tests (music_allocation.cpp replaces operator new).
#pragma once

#include <atomic>
#include <cstddef>

// While not 0, every request of this many bytes or more fails, as with the heap nearly exhausted.
extern std::atomic<std::size_t> FailAllocationsFrom;
