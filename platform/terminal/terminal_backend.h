// The terminal backend: the emulated text screen and keyboard on a real terminal. Raw mode with
// the line discipline's signals kept, the alternate screen while running, and the terminal put
// back exactly as it was on every way out. Only the backend choice makes one.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/render/cell_render.h"
#include "platform/terminal/terminal_graphics.h"
#include "platform/terminal/terminal_input.h"
#include "platform/terminal/terminal_output.h"

namespace terminal {

// Reads the ROM font of an adapter's mode (rows 25 or 50) fitted to its cells, and whether its
// BIOS moves the 8-line cursor shapes to the cell; false with the reason.
using FontLoader = bool (*)(Adapter adapter, int rows, render::CodePageFont& font, bool& cursorEmulation,
                            std::string& error);

// Whether the screen may be drawn as an image, and the fonts it is drawn with.
struct GraphicsSettings {
    GraphicsChoice Choice = GraphicsChoice::Off;
    FontLoader Loader = nullptr;  // none: text cells
};

// nullptr, with the reason in why, when standard input and output are not both a terminal that
// can place the cursor.
std::unique_ptr<backend::Backend> CreateTerminalBackend(std::string& why, const GraphicsSettings& graphics = {});

class TerminalBackend final : public backend::Backend {
public:
    explicit TerminalBackend(const GraphicsSettings& graphics = {});
    ~TerminalBackend() override;

    const char* Name() const override { return "terminal"; }
    // Raw mode, the alternate screen, standard error held, the signal handlers; the program
    // starts where the user's cursor stood.
    void Start() override;
    std::uint64_t NowMicroseconds() override;
    void WaitUntil(std::uint64_t deadline, bool wakeOnKey) override;
    void PollInput() override;
    void Present() override;
    void Beep() override;
    // The images draw the glyphs a program loads; text cells show code page 437.
    bool ShowsLoadedFont() const override { return Graphics_ != nullptr; }
    // Modes 1000 (presses, releases, the wheel) and 1006 (SGR reports) while the program has
    // the mouse on; off again in every way out that puts the terminal back.
    void SetMouseReporting(bool on) override;
    void Shutdown(backend::ShutdownReason reason, int exitCode) override;

    // --- called from the signal handlers ------------------------------------------------------

    // Leaves the alternate screen and raw mode (for a suspend or a fatal signal). Only
    // async-signal-safe calls.
    void Leave();
    // Back into raw mode and the alternate screen after a resume, with a full repaint to come.
    void Enter();
    // Asks for the terminal's own size again if the program had it grown. Async-signal-safe.
    void PutSizeBack();
    bool Foreground() const;
    bool Running() const;
    // Makes a wait return to look at what the handlers noted.
    void Wake();
    // Puts the terminal back. full: the normal end, with the final screen printed.
    void Restore(bool full);

private:
    // The signals whose default action dumps core: the terminal is put back in the handler
    // itself and the signal then takes its course (a fault cannot wait for the machine's next
    // poll point).
    static constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGXCPU, SIGSYS};

    static constexpr int DecodeOnly = -1;     // decodes what has come already
    static constexpr int KnownReadable = -2;  // reads without asking poll first

    const char* LeaveSequence() const;
    // The mouse modes off, when they are on (async-signal-safe).
    void PutMouseOff(OutputBuffer& out) const;
    void InstallHandlers();
    void RestoreHandlers();
    void HoldErrors();
    // Standard error back on the terminal, with what was held written out.
    void ReleaseErrors();
    static void PutSizeRequest(OutputBuffer& out, int rows, int columns);
    void QueryCursorPosition(int& column, int& row);
    std::uint64_t DecoderDeadline() const;
    // Reads what the terminal sent (waiting up to timeoutMs for it) and queues the keys.
    // Returns whether any key bytes were queued.
    bool ReadInput(int timeoutMs);
    void ReadSize();
    // Resizes and repaints that the signal handlers asked for, and the blink.
    void Service();
    void DrawLocked();
    // Asks the terminal whether it shows images and how large its cells are (in raw mode, on
    // the alternate screen), and sets up the pixel drawing when it does.
    void DetectGraphics();
    // The font of the current mode for the pixel drawing; nullptr when it cannot be read.
    const render::CodePageFont* GraphicsFont(bool& cursorEmulation);
    // Back to text cells for the rest of the run (the font could not be read).
    void DropGraphics(const std::string& why);

    OutputBuffer Out_;
    std::unique_ptr<ScreenRenderer> Renderer_;
    GraphicsSettings GraphicsSettings_;
    std::unique_ptr<GraphicsRenderer> Graphics_;
    // What the leave sequence sends: the kitty images deleted, sixel's display mode put back.
    volatile sig_atomic_t LeaveGraphics_ = 0;  // a GraphicsProtocol
    struct LoadedFont {
        Adapter ForAdapter;
        int Rows;
        bool Loaded;
        bool CursorEmulation;
        render::CodePageFont Font;
    };
    std::vector<std::unique_ptr<LoadedFont>> Fonts_;
    MachineImageLook Look_;  // the machine's font and palette at the last Present
    std::unique_ptr<KeyDecoder> Decoder_;
    std::vector<std::uint8_t> Keys_;
    std::vector<MouseEvent> MouseEvents_;
    volatile sig_atomic_t MouseOn_ = 0;
    std::mutex OutputLock_;
    std::atomic<bool> Stopping_{false};
    std::atomic<bool> Restored_{false};
    bool Active_ = false;
    volatile sig_atomic_t Entered_ = 0;
    bool InputGone_ = false;
    std::uint64_t LastInputCheck_ = 0;
    bool LinuxConsole_ = false;

    termios Saved_{};
    termios Raw_{};
    std::uint64_t Zero_ = 0;
    int Wake_[2] = {-1, -1};
    struct sigaction Previous_[3] = {};
    bool FatalInstalled_[std::size(FatalSignals)] = {};

    int HeldErrors_ = -1;
    int SavedStderr_ = -1;
    off_t HeldShown_ = 0;

    std::vector<std::uint8_t> LastFrame_;
    int Rows_ = 25;
    bool Monochrome_ = false;
    bool BlinkEnabled_ = true;
    TextPalette Palette_ = DefaultTextPalette();  // the machine's colours at the last Present
    int CursorColumn_ = 1, CursorRow_ = 1;
    bool CursorVisible_ = true, CursorUnderline_ = true;
    CursorState FullCursor_{};
    Adapter Adapter_ = Adapter::Vga;
    std::uint64_t NextBlink_ = ~std::uint64_t{0};

    int StartColumn_ = 1, StartRow_ = 1;
    int TermColumns_ = 80, TermRows_ = 25;
    bool Resized_ = false;
    int OriginalColumns_ = 0, OriginalRows_ = 0;
    int RequestedRows_ = 0;
};

}  // namespace terminal
