// The backend choice on the headless backend alone (the fuzz tree, and the tests that start the
// machine as a process without linking a terminal or a window): the other two cannot run, and
// text for a pipe is not written.
#include "platform/pc/pc.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"

std::unique_ptr<backend::Backend> terminal::CreateTerminalBackend(std::string& why, const GraphicsSettings&)
{
    why = "no terminal backend in this build";
    return nullptr;
}

std::unique_ptr<backend::Backend> window::CreateWindowBackend(std::string& why)
{
    why = "no window backend in this build";
    return nullptr;
}

TextColours TerminalTextColours() { return TextColours::None; }

bool WriteCellsAsText(int /*descriptor*/, const std::uint8_t* /*cells*/, int /*columns*/, int /*rows*/,
                      bool /*blinkEnabled*/, TextColours /*colours*/, std::string& error)
{
    error = "no text output in this build";
    return false;
}
