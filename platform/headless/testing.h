// Failure injection, for tests: a heap limit and file operations that fail on demand.
#pragma once

#include <cstddef>

// The heap the programs allocate from (HeapAllocate) holds at most this many bytes; a request
// beyond it is run-time error 203. Reset by RunHeadless. 0 = no limit.
void SetHeapLimit(std::size_t bytes);
std::size_t HeapLiveAllocations();
std::size_t HeapBytesInUse();

enum class FileOperation { Open, Create, Append, Read, Write, Close, Search };

// The nth operation of that kind from now on (1 = the next one) fails with dosError. Every
// call of an operation counts once (each byte or line read is one Read, each WriteBytes or
// WriteLineEnd one Write). Reset by RunHeadless.
void InjectFileFailure(FileOperation operation, int nth, int dosError);
void ClearFileFailures();
