// Inside the platform: the keyboard queue as the machine's clock and the backends see it.
#pragma once

#include <cstddef>

namespace machine {

std::size_t KeyQueueLength();
std::size_t KeyBytesRead();

// Whether the last key poll (KeyPressed) found the queue empty, since this was last asked:
// asking forgets it.
bool TakeEmptyPoll();

// An empty queue, nothing read yet.
void ResetKeyboard();

}  // namespace machine
