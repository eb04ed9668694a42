// The backend choice and the start-up of a process on it: the one place that knows every
// backend. Only the programs (and the tests that start them as processes) link it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/backend/backend.h"
#include "platform/display/quoted_name.h"
#include "platform/headless/headless.h"
#include "platform/pc/clock.h"
#include "platform/pc/heap.h"
#include "platform/pc/machine.h"
#include "platform/pc/run_control.h"
#include "platform/pc/signals.h"
#include "platform/render/rom_fonts.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"

using backend::Backend;
using backend::CurrentBackend;

namespace {

// Brings a process up on a backend picked from environment variables and an optional earlier call
// to ChooseGraphics. StartPlatform resets the machine for the adapter, installs what ChooseBackend
// returns and then starts it; StartPlatformWithoutDisplay does the machine's part alone.
// ChooseGraphics has to run before StartPlatform, because GraphicsChosen is read once, while the
// backend is being chosen. An unknown name in a ZOLTA_ variable ends the process with status 1.
bool ControllingTerminalOpens()
{
    // /dev/tty opens only for a process that has a controlling terminal. Just the answer is kept:
    // the terminal backend opens its own descriptor when it needs one.
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return false;
    close(tty);
    return true;
}

// --graphics, when a program gave it.
const char* GraphicsChosen = nullptr;

// The ROM font of a mode, as the window draws it, for the terminal's images.
bool LoadTerminalFont(Adapter adapter, int rows, render::CodePageFont& font, bool& cursorEmulation, std::string& error)
{
    const render::TextModeLayout& layout = render::LayoutOf(adapter, rows);
    // Set before the load, so the caller gets the flag even when the font fails to load.
    cursorEmulation = layout.CursorEmulation;
    return render::LoadLayoutFont(layout, font, error);
}

// --graphics, else ZOLTA_GRAPHICS, else auto; an unknown ZOLTA_GRAPHICS ends the process.
terminal::GraphicsSettings GraphicsFromSettings()
{
    terminal::GraphicsSettings settings;
    settings.Choice = terminal::GraphicsChoice::Auto;
    settings.Loader = &LoadTerminalFont;
    const char* name = GraphicsChosen;
    if (!name || !*name) name = std::getenv("ZOLTA_GRAPHICS");
    // A name from ChooseGraphics has already passed this check, so a failure here comes from the
    // environment.
    if (name && *name && !terminal::GraphicsChoiceFromName(name, settings.Choice)) {
        std::fprintf(stderr, "%s: unknown ZOLTA_GRAPHICS %s (auto, kitty, sixel or off)\n",
                     display::ProgramNameText().c_str(), display::QuotedName(name).c_str());
        std::exit(1);
    }
    return settings;
}

std::unique_ptr<Backend> ChooseBackend()
{
    std::string why;
    // Read before the backend is known, so a bad ZOLTA_GRAPHICS ends the process even when a
    // window is asked for.
    const terminal::GraphicsSettings graphics = GraphicsFromSettings();
    const char* forced = std::getenv("ZOLTA_BACKEND");
    // A forced backend has no fallback: if it can't be created, its reason is printed and the
    // process ends. An empty value counts as unset.
    if (forced && *forced) {
        std::string name = forced;
        std::unique_ptr<Backend> b;
        if (name == "terminal") {
            b = terminal::CreateTerminalBackend(why, graphics);
        } else if (name == "window") {
            b = window::CreateWindowBackend(why);
        } else if (name == "headless") {
            b = headless::CreateHeadlessBackend(why);
        } else {
            std::fprintf(stderr, "%s: unknown ZOLTA_BACKEND %s (terminal, window or headless)\n",
                         display::ProgramNameText().c_str(), display::QuotedName(forced).c_str());
            std::exit(1);
        }
        if (!b) {
            std::fprintf(stderr, "%s: %s (ZOLTA_BACKEND=%s)\n", display::ProgramNameText().c_str(), why.c_str(),
                         name.c_str());
            std::exit(1);
        }
        return b;
    }
    // A redirected standard input or output leaves the controlling terminal to run on, as less
    // and fzf use it.
    bool terminal = (isatty(0) && isatty(1)) || ControllingTerminalOpens();
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x && *x) || (wayland && *wayland);
    std::string reasons;
    if (terminal) {
        // The terminal goes first, so a program started in a terminal on a desktop opens a window
        // only if this fails.
        if (auto b = terminal::CreateTerminalBackend(why, graphics)) return b;
        reasons += " (terminal: " + why;
    }
    if (display) {
        why.clear();
        if (auto b = window::CreateWindowBackend(why)) return b;
        // With both tried the text becomes " (terminal: A; window: B)", with the window alone "
        // (window: B)". If neither was tried it stays empty and gets no closing bracket.
        reasons += (reasons.empty() ? " (window: " : "; window: ") + why;
    }
    if (!reasons.empty()) reasons += ")";
    std::fprintf(stderr, "%s: no terminal or display to run on%s\n", display::ProgramNameText().c_str(),
                 reasons.c_str());
    std::exit(1);
}

bool AdapterFromName(const char* name, Adapter& adapter)
{
    // The match is exact, so "VGA" is refused, and a refused name leaves adapter unchanged. The
    // name must not be null.
    std::string n = name;
    if (n == "vga")
        adapter = Adapter::Vga;
    else if (n == "ega")
        adapter = Adapter::Ega;
    else if (n == "cga")
        adapter = Adapter::Cga;
    else if (n == "mono")
        adapter = Adapter::Monochrome;
    else
        return false;
    return true;
}

// The adapter that ZOLTA_ADAPTER names (VGA by default); an unknown name ends the process.
Adapter AdapterFromEnvironment()
{
    Adapter adapter = Adapter::Vga;
    if (const char* name = std::getenv("ZOLTA_ADAPTER"); name && *name) {
        if (!AdapterFromName(name, adapter)) {
            std::fprintf(stderr, "%s: unknown ZOLTA_ADAPTER %s (vga, ega, cga or mono)\n",
                         display::ProgramNameText().c_str(), display::QuotedName(name).c_str());
            std::exit(1);
        }
    }
    return adapter;
}

}  // namespace

void StartPlatformWithoutDisplay()
{
    static bool Started = false;
    // A repeated call must not reset a machine that is already in use.
    if (Started) return;
    Started = true;
    machine::Reset(AdapterFromEnvironment());
    machine::SetStartTimeOfDay(machine::HostTimeOfDayMilliseconds());
    SetRunControl(ProcessRunControl());
    machine::StopWhenMemoryRunsOut();
}

bool ChooseGraphics(const char* name)
{
    terminal::GraphicsChoice choice;
    if (!name || !terminal::GraphicsChoiceFromName(name, choice)) return false;
    // Only the pointer is kept, so the text must live until StartPlatform has read it, as argv
    // strings do.
    GraphicsChosen = name;
    return true;
}

void StartPlatform()
{
    static bool Started = false;
    if (Started) return;
    Started = true;
    Adapter adapter = AdapterFromEnvironment();
    machine::Reset(adapter);
    machine::SetStartTimeOfDay(machine::HostTimeOfDayMilliseconds());
    // A failed choice exits here, before Start has changed any terminal settings, so its message
    // prints normally.
    machine::Install(ChooseBackend());
    SetRunControl(ProcessRunControl());
    machine::StopWhenMemoryRunsOut();
    // Comes before Start because the terminal backend skips fatal signals that already have a
    // handler.
    machine::InstallSignalHandlers();
    CurrentBackend()->Start();
    machine::NoteProgramStart();
}
