// The mouse: on or off, and a queue of reports filled by the backend.
#include "platform/pc/mouse.h"

#include <deque>

#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
#include "platform/pc/signals.h"

using backend::Backend;
using backend::CurrentBackend;

namespace {

// Reports nobody reads (a wheel spun through a long display) are not kept without end: past
// this many the oldest go, as a driver's ring would lose them.
constexpr std::size_t MouseQueueLimit = 64;

std::deque<MouseEvent> Events;
bool Enabled = false;

}  // namespace

void backend::PushMouseEvent(const MouseEvent& event)
{
    if (!Enabled) return;
    if (Events.size() == MouseQueueLimit) Events.pop_front();
    Events.push_back(event);
}

void EnableMouse(bool on)
{
    if (!on) Events.clear();
    if (on == Enabled) return;
    Enabled = on;
    if (Backend* b = CurrentBackend()) b->SetMouseReporting(on);
}

bool MouseEnabled() { return Enabled; }

bool ReadMouseEvent(MouseEvent& event)
{
    machine::CheckSignal();
    if (Backend* b = CurrentBackend()) b->PollInput();
    if (Events.empty()) return false;
    event = Events.front();
    Events.pop_front();
    return true;
}

namespace machine {

std::size_t MouseQueueLength() { return Events.size(); }

void ResetMouse()
{
    Events.clear();
    Enabled = false;
}

}  // namespace machine
