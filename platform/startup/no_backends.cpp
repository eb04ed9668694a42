// The backend choice on the headless backend alone (the fuzz tree, and the tests that start the
// machine as a process without linking a terminal or a window): the other two cannot run.
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_font.h"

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

const window::TextModeLayout& window::LayoutOf(Adapter, int)
{
    static const TextModeLayout None;
    return None;
}

bool window::LoadLayoutFont(const TextModeLayout&, CodePageFont&, std::string& error)
{
    error = "no fonts in this build";
    return false;
}
