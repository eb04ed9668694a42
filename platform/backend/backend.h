// The one interface between the emulated machine and what shows it: a terminal, an SDL2 window
// or the headless recorder of the tests. The machine calls the backend; the backend reads the
// machine's state through pc.h (VisibleScreen, ScreenRows, Cursor, CurrentAdapter, VideoMode,
// FrameNumber) and hands typed keys back through PushKeyBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pc/pc.h"

namespace backend {

enum class ShutdownReason : std::uint8_t {
    Normal,        // EndProgram
    RunTimeError,  // the stop's message stands on the emulated console
    Signal,        // a terminating signal (SIGINT, SIGTERM, SIGHUP, SIGUSR1, ...): nothing is reprinted
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual const char* Name() const = 0;

    // Called once by StartPlatform after the machine is in its start state. The backend may set
    // the cursor position at start (the terminal reports where its cursor stood).
    virtual void Start() = 0;

    // The clock the whole machine runs on, in microseconds since Start.
    virtual std::uint64_t NowMicroseconds() = 0;

    // Blocks until the clock reaches deadline, or, when wakeOnKey, until a key byte has been
    // pushed; delivers input (PushKeyBytes) meanwhile. Returns at once if the deadline passed.
    virtual void WaitUntil(std::uint64_t deadlineMicroseconds, bool wakeOnKey) = 0;

    // Takes any input that is ready without blocking.
    virtual void PollInput() = 0;

    // Shows the machine's current screen. The machine calls it at frame waits, key polls, key
    // reads and delays, at most once per display frame, and once more before Shutdown.
    virtual void Present() = 0;

    virtual void Beep() {}

    // Whether it draws the glyphs a program loads into the character generator (a text terminal
    // shows the code page 437 glyph instead).
    virtual bool ShowsLoadedFont() const { return false; }

    // The program has turned the mouse on or off (EnableMouse): a backend that must ask its host
    // for mouse reports asks now, and stops asking on every way out.
    virtual void SetMouseReporting(bool on) { (void)on; }

    // The program is busy for about this long without waiting (a key poll, a port read). A
    // backend on virtual time moves its clock on and returns true; a real one returns false.
    virtual bool Busy(std::uint64_t microseconds)
    {
        (void)microseconds;
        return false;
    }

    // Puts the host back as it was. Never throws; may be called from a signal's clean-up path.
    virtual void Shutdown(ShutdownReason reason, int exitCode) = 0;
};

// Hands typed bytes to the machine's key queue, in order.
void PushKeyBytes(const std::uint8_t* bytes, std::size_t count);

// Hands a mouse report to the machine's mouse queue (dropped while the mouse is off).
void PushMouseEvent(const MouseEvent& event);

// The backend the machine runs on (nullptr before StartPlatform).
Backend* CurrentBackend();

// The line the run-time error stop wrote (without its line end), empty if there was none.
// RunErrorLine never allocates (backends use it while shutting down after run-time error 203);
// RunErrorMessage copies it into a string.
std::string_view RunErrorLine();
const std::string& RunErrorMessage();

// A terminating signal has arrived: a backend that blocks should return from WaitUntil soon.
// The descriptor becomes readable then (and stays so), for backends that poll descriptors.
bool TerminationRequested();
int TerminationDescriptor();

// Each backend's own header declares its factory, which returns nullptr (with a reason in why)
// when the backend cannot run here; only the backend choice (choice.cpp) calls them.

}  // namespace backend
