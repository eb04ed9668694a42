// Text for a pipe or a file, written by the terminal backend's own glyphs and colours: built
// into the programs (platform_start); the headless start-up writes none (no_backends.cpp).
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc/pc.h"
#include "platform/terminal/terminal_output.h"

namespace {

// Where text for a pipe goes: the first failed write is kept, and nothing after it is tried.
struct TextSink {
    int Descriptor = 1;
    int Error = 0;
};

void WriteToTextSink(void* context, const char* bytes, std::size_t count)
{
    auto& sink = *static_cast<TextSink*>(context);
    while (count > 0 && sink.Error == 0) {
        const ssize_t n = ::write(sink.Descriptor, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            sink.Error = errno;
        } else if (n == 0) {
            sink.Error = EIO;
        }
    }
}

}  // namespace

TextColours TerminalTextColours()
{
    switch (terminal::ColourModeFor(std::getenv("TERM"), std::getenv("COLORTERM"))) {
    case terminal::ColourMode::TrueColour: return TextColours::TrueColour;
    case terminal::ColourMode::Xterm256: return TextColours::Xterm256;
    case terminal::ColourMode::Ansi16: break;
    }
    return TextColours::Ansi16;
}

bool WriteCellsAsText(int descriptor, const std::uint8_t* cells, int columns, int rows, bool blinkEnabled,
                      TextColours colours, std::string& error)
{
    terminal::ColourMode mode = terminal::ColourMode::Ansi16;
    if (colours == TextColours::TrueColour) mode = terminal::ColourMode::TrueColour;
    if (colours == TextColours::Xterm256) mode = terminal::ColourMode::Xterm256;
    // Text is always UTF-8: it is read later, by whatever the pipe leads to.
    terminal::ScreenRenderer renderer(mode, true);
    renderer.SetBrightBackgroundCodes(true);
    TextSink sink{descriptor, 0};
    terminal::OutputBuffer out(&WriteToTextSink, &sink);
    terminal::WriteTextCells(renderer, colours != TextColours::None, cells, columns, rows, blinkEnabled, out);
    out.Flush();
    if (sink.Error != 0) error = std::strerror(sink.Error);
    return sink.Error == 0;
}
