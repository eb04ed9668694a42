// Writing bytes out to a descriptor (the terminal, standard output or standard error).
#pragma once

#include <cstddef>

namespace display {

// Writes all the bytes, riding out interruptions and a descriptor someone made non-blocking;
// gives up when the descriptor is gone. Allocates nothing and may run in a signal handler.
void WriteAll(int fd, const char* bytes, std::size_t count);

}  // namespace display
