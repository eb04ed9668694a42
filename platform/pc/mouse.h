// Inside the platform: the mouse queue as the backends and the headless runner see it.
#pragma once

#include <cstddef>

namespace machine {

std::size_t MouseQueueLength();

// The mouse off, nothing queued.
void ResetMouse();

}  // namespace machine
