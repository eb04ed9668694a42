// The machine as a whole: the backend it runs on, and its reset to the start state.
#include "platform/pc/machine.h"

#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/ending.h"
#include "platform/pc/heap.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mouse.h"
#include "platform/pc/video.h"

using backend::Backend;

namespace {

std::unique_ptr<Backend> CurrentBackendOwner;

}  // namespace

Backend* backend::CurrentBackend() { return CurrentBackendOwner.get(); }

namespace machine {

void Reset(Adapter adapter)
{
    ResetHeap();
    ResetClock();
    ResetKeyboard();
    ResetMouse();
    ResetEnding();
    ResetVideo(adapter);
}

std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend)
{
    std::swap(backend, CurrentBackendOwner);
    return backend;
}

void NoteProgramStart()
{
    NoteStartAttribute();
    ForgetPresentedFrame();
}

}  // namespace machine
