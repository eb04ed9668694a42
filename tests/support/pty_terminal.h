// End-to-end test helper: runs a real binary in a pseudo-terminal and reads what a terminal
// would show through libvterm, so tests see glyphs, colours and the cursor exactly as a user
// would. Everything is single-threaded: the helper reads the program's output whenever it
// waits (WaitFor, WaitForText, WaitForExit, Pump), and answers the terminal queries the
// program sends (cursor position report, device attributes) as a terminal would.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct PtyOptions {
    std::string Program;                 // path of the binary
    std::vector<std::string> Arguments;  // argv[1..]
    int Columns = 80;
    int Rows = 25;
    std::string WorkingDirectory;  // empty: the test's own
    // The program inherits the test's environment without TERM, COLORTERM, LANG, LANGUAGE,
    // LC_* and ZOLTA_BACKEND, then gets TERM=xterm-256color and LC_ALL=C.UTF-8, then these
    // entries in order: "NAME=value" sets a variable, "NAME" alone removes it.
    std::vector<std::string> Environment;
    // Bytes the terminal shows before the program starts (a shell prompt, say), so a test can
    // see what the program leaves on the user's normal screen.
    std::string Preamble;
    // Answer XTWINOPS resize requests (CSI 8 ; rows ; cols t) by resizing the pseudo-terminal,
    // as xterm does; off, they are recorded but ignored, as most terminals do.
    bool HonourResizeRequests = false;
    // Answer the cursor position report (CSI 6 n); off, the query goes unanswered.
    bool AnswerQueries = true;
};

enum class CursorShape { Block, Underline, Bar };

struct Cell {
    char32_t Glyph = U' ';  // the cell's character (a space for an empty cell)
    // 0xRRGGBB as set by the program (palette indexes resolved, bold black-to-dark-grey as
    // the Linux console does); Reverse says whether the terminal swaps them.
    std::uint32_t Foreground = 0;
    std::uint32_t Background = 0;
    // The palette index the program chose (0-255), -1 for a direct RGB colour, -2 for the
    // terminal's default colour.
    int ForegroundIndex = -2;
    int BackgroundIndex = -2;
    bool Bold = false;
    bool Underline = false;
    bool Blink = false;
    bool Reverse = false;
};

struct ExitStatus {
    bool Exited = false;  // ended through exit(); Code holds the exit code
    int Code = 0;
    bool Signalled = false;  // killed by a signal; Signal holds it
    int Signal = 0;
    // 128 + signal for a killed program, the exit code otherwise (what a shell shows in $?).
    int ShellStatus() const { return Signalled ? 128 + Signal : Code; }
};

struct ResizeRequest {
    int Rows = 0;
    int Columns = 0;
};

// The terminal's default colours, as the Cell colours report them.
constexpr std::uint32_t DefaultForegroundRgb = 0xC0C0C0;
constexpr std::uint32_t DefaultBackgroundRgb = 0x101010;

class PtyTerminal {
public:
    // Starts the program; throws std::runtime_error when the pseudo-terminal or the program
    // cannot be started (a program that is missing ends with exit code 127).
    explicit PtyTerminal(const PtyOptions& options);
    ~PtyTerminal();  // kills the program if it still runs
    PtyTerminal(const PtyTerminal&) = delete;
    PtyTerminal& operator=(const PtyTerminal&) = delete;

    // Input: bytes exactly as a terminal sends them for typed keys.
    void Type(std::string_view bytes);

    // Reads whatever output is there (waiting at most timeout for the first bytes).
    void Pump(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Feeds bytes to the emulated terminal as if something else had written them (another
    // program, a shell), e.g. to mess the screen up before a repaint.
    void FeedTerminal(std::string_view bytes);

    // Pumps until condition() holds or timeout passes; returns whether it holds.
    bool WaitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    // Waits until the text (UTF-8) appears on the screen, or on one row when row > 0.
    bool WaitForText(std::string_view text, int row = 0,
                     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // The screen, 1-based columns and rows.
    int Columns() const;
    int Rows() const;
    Cell CellAt(int column, int row) const;
    std::string RowText(int row) const;  // UTF-8, trailing blanks removed
    std::string ScreenText() const;      // all rows, '\n' after each
    // Lines that scrolled off the top of the normal screen, oldest first (UTF-8, trimmed).
    const std::vector<std::string>& Scrollback() const;

    int CursorColumn() const;
    int CursorRow() const;
    bool CursorVisible() const;
    CursorShape Shape() const;
    bool CursorBlinking() const;
    bool AlternateScreen() const;
    std::string Title() const;  // set through OSC 0/2
    int Bells() const;          // BEL bytes the terminal acted on
    // Every byte the program wrote to the terminal, in order.
    const std::string& Output() const;
    const std::vector<ResizeRequest>& ResizeRequests() const;

    // Changes the terminal's size (the program gets SIGWINCH from the kernel).
    void Resize(int columns, int rows);
    // The pseudo-terminal's current settings (what stty would show).
    termios Settings() const;
    // The settings the terminal had before the program started: read right after start-up,
    // Settings() may already show the program's own.
    const termios& InitialSettings() const;

    pid_t Pid() const;
    void SendSignal(int signal);
    // Pumps output until the program ends; nullopt on timeout.
    std::optional<ExitStatus> WaitForExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    bool Running();

    struct State;

private:
    std::unique_ptr<State> State_;
};

// Byte sequences that an xterm-like terminal sends for named keys: "Up", "Down", "Left",
// "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "F1".."F12", "Enter", "Tab",
// "ShiftTab", "Backspace", "Esc", "CtrlLeft", "CtrlRight". Throws for an unknown name.
std::string XtermKey(std::string_view name);

// Encodes one code point as UTF-8.
std::string Utf8(char32_t codePoint);

}  // namespace e2e
