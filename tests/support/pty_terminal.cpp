/*
 * Runs a program on a pseudo-terminal and plays the terminal at the other end with libvterm, so a
 * test can type, resize and look at the resulting screen. The constructor prepares both sides and
 * forks; from then on the program's bytes go from the master descriptor into a raw log and into
 * the emulator, whose callbacks update the shared State. There is no reader thread: output is
 * taken in only during calls that pump, wait or have to make room for typed bytes. A test must
 * therefore pump or wait before it looks at the screen.
 */
#include "tests/support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Packs the channels as 0xRRGGBB. The colour must already be in RGB form, because an indexed one
// keeps its number in the same union.
std::uint32_t Rgb(const VTermColor& c)
{
    return static_cast<std::uint32_t>(c.rgb.red) << 16 | static_cast<std::uint32_t>(c.rgb.green) << 8 | c.rgb.blue;
}

// Removes what describes the tester's own terminal and language, so that a run does not depend on
// where it was started. An entry without an equals sign is taken as a name as a whole.
bool DropFromEnvironment(std::string_view entry)
{
    std::string_view name = entry.substr(0, entry.find('='));
    return name == "TERM" || name == "COLORTERM" || name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_") ||
           name == "ZOLTA_BACKEND";
}

// Replaces every earlier entry of the same name, so that no duplicate is left to be found first.
// An entry without an equals sign only removes: "LANG=C" sets the variable, "LANG" unsets it.
void SetEntry(std::vector<std::string>& env, const std::string& entry)
{
    std::string name = entry.substr(0, entry.find('='));
    std::erase_if(env, [&](const std::string& e) { return e.substr(0, e.find('=')) == name; });
    if (entry.find('=') != std::string::npos) env.push_back(entry);
}

}  // namespace

// libvterm's callbacks hold a plain pointer to this object, so it must stay at one address for as
// long as the emulator lives; the unique_ptr sees to that.
struct PtyTerminal::State {
    PtyOptions Options;
    int Master = -1;
    int Slave = -1;  // held open so that the pair never hangs up between the program's opens
    std::string SlaveName;
    pid_t Pid = -1;
    // Empty until the child has been reaped. After that its process number may belong to another
    // process, so the number must no longer be signalled or waited for.
    std::optional<ExitStatus> Status;
    bool Eof = false;
    // The terminal settings as they were before the program started, for comparison with what it
    // leaves behind.
    termios Initial{};

    VTerm* Term = nullptr;
    VTermScreen* Screen = nullptr;
    VTermState* TermState = nullptr;

    std::string Output;
    std::vector<std::string> Scrollback;
    std::vector<ResizeRequest> Resizes;
    bool CursorVisible = true;
    bool CursorBlink = true;
    int CursorShapeValue = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool AltScreen = false;
    std::string Title;
    int Bells = 0;

    // Returns only when every byte is written or the write fails for good, since the non-blocking
    // master may take just a part at a time. A full input queue is answered by reading output,
    // because the program may itself be stuck writing.
    void WriteMaster(const char* bytes, std::size_t count)
    {
        while (count > 0) {
            ssize_t n = ::write(Master, bytes, count);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN) {
                    // The program is not reading; let it catch up while we drain its output.
                    ReadAvailable(10);
                    continue;
                }
                return;  // the program is gone
            }
            bytes += n;
            count -= static_cast<std::size_t>(n);
        }
    }

    // Reads what the program wrote, waiting up to timeoutMs for the first bytes.
    void ReadAvailable(int timeoutMs)
    {
        if (Eof) return;
        pollfd p{Master, POLLIN, 0};
        // Zero means the time ran out. An interrupted poll is treated the same way, so callers
        // must be ready to try again.
        int r = ::poll(&p, 1, timeoutMs);
        if (r <= 0) return;
        char buffer[65536];
        // Reads on until the descriptor has nothing left, which works only because the master is
        // non-blocking; otherwise the last read would hang.
        for (;;) {
            ssize_t n = ::read(Master, buffer, sizeof buffer);
            if (n > 0) {
                Output.append(buffer, static_cast<std::size_t>(n));
                // This call runs the callbacks below, and answers to queries are written to the
                // master from within it.
                vterm_input_write(Term, buffer, static_cast<std::size_t>(n));
                vterm_screen_flush_damage(Screen);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) return;
            Eof = true;  // EIO: every slave descriptor is closed
            return;
        }
    }

    // The kernel's size and the emulator's must change together: the program lays out its screen
    // by the first, and the tests read the second. Setting a new size on the master also makes the
    // kernel send SIGWINCH to the foreground process group.
    void ApplySize(int rows, int columns)
    {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(Master, TIOCSWINSZ, &ws);
        vterm_set_size(Term, rows, columns);
        vterm_screen_flush_damage(Screen);
    }

    std::string CellsText(const VTermScreenCell* cells, int count) const
    {
        std::string s;
        for (int i = 0; i < count; ++i) {
            // An empty cell holds 0 and counts as a blank. Only the first code point is used, so
            // combining marks are left out.
            char32_t c = cells[i].chars[0] ? cells[i].chars[0] : U' ';
            s += Utf8(c);
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }

    // libvterm's answers to the program's queries go back as typed input.
    static void OutputCallback(const char* s, std::size_t len, void* user)
    {
        auto* self = static_cast<State*>(user);
        // Without this option the answers are dropped, which gives the program a terminal that
        // stays silent.
        if (self->Options.AnswerQueries) self->WriteMaster(s, len);
    }

    static int OnTermProp(VTermProp prop, VTermValue* val, void* user)
    {
        auto* self = static_cast<State*>(user);
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: self->CursorVisible = val->boolean; break;
        case VTERM_PROP_CURSORBLINK: self->CursorBlink = val->boolean; break;
        case VTERM_PROP_CURSORSHAPE: self->CursorShapeValue = val->number; break;
        case VTERM_PROP_ALTSCREEN: self->AltScreen = val->boolean; break;
        case VTERM_PROP_TITLE:
        case VTERM_PROP_ICONNAME:
            // The icon name arrives through the same switch but does not touch the title.
            if (prop == VTERM_PROP_TITLE && val->string) self->Title = val->string;
            break;
        default: break;
        }
        return 1;
    }
    static int OnBell(void* user)
    {
        ++static_cast<State*>(user)->Bells;
        return 1;
    }
    // Called when a line leaves the top of the screen. Only its text is kept, without colours or
    // trailing blanks.
    static int OnPushLine(int cols, const VTermScreenCell* cells, void* user)
    {
        auto* self = static_cast<State*>(user);
        self->Scrollback.push_back(self->CellsText(cells, cols));
        return 1;
    }
    // Gets the control sequences libvterm does not handle itself and picks out the request to
    // resize the window: ESC[8;50;80t asks for 50 rows and 80 columns. Returning 0 leaves any
    // other sequence unhandled.
    static int OnCsi(const char* leader, const long args[], int argcount, const char* intermed, char command,
                     void* user)
    {
        auto* self = static_cast<State*>(user);
        // A leader or an intermediate byte would make it a different sequence, and the count must
        // be checked before the arguments are read.
        if (command != 't' || leader || intermed || argcount < 3) return 0;
        if (CSI_ARG(args[0]) != 8) return 0;
        ResizeRequest r{static_cast<int>(CSI_ARG(args[1])), static_cast<int>(CSI_ARG(args[2]))};
        // Recorded whether or not it is carried out, so a test can see the request on a terminal
        // that refuses it.
        self->Resizes.push_back(r);
        if (self->Options.HonourResizeRequests && r.Rows > 0 && r.Columns > 0) self->ApplySize(r.Rows, r.Columns);
        return 1;
    }
};

PtyTerminal::PtyTerminal(const PtyOptions& options) : State_(std::make_unique<State>())
{
    State& s = *State_;
    s.Options = options;

    // O_NOCTTY keeps the pair from becoming the test's own controlling terminal, and O_CLOEXEC
    // keeps the master out of the program under test.
    s.Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.Master < 0) throw std::runtime_error(std::string("posix_openpt: ") + std::strerror(errno));
    if (::grantpt(s.Master) != 0 || ::unlockpt(s.Master) != 0)
        throw std::runtime_error(std::string("grantpt/unlockpt: ") + std::strerror(errno));
    char name[128];
    if (::ptsname_r(s.Master, name, sizeof name) != 0) throw std::runtime_error("ptsname_r failed");
    s.SlaveName = name;
    s.Slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.Slave < 0) throw std::runtime_error(std::string("cannot open ") + name + ": " + std::strerror(errno));
    ::fcntl(s.Master, F_SETFL, ::fcntl(s.Master, F_GETFL) | O_NONBLOCK);

    s.Term = vterm_new(options.Rows, options.Columns);
    vterm_set_utf8(s.Term, 1);
    vterm_output_set_callback(s.Term, &State::OutputCallback, &s);
    s.Screen = vterm_obtain_screen(s.Term);
    s.TermState = vterm_obtain_state(s.Term);
    // Static, because libvterm keeps the pointer and does not copy the table. The entries go by
    // position and must follow the order of the struct in vterm.h.
    static const VTermScreenCallbacks ScreenCallbacks = {
        nullptr, nullptr, nullptr, &State::OnTermProp, &State::OnBell, nullptr, &State::OnPushLine, nullptr,
    };
    vterm_screen_set_callbacks(s.Screen, &ScreenCallbacks, &s);
    static const VTermParserCallbacks Fallbacks = {nullptr, nullptr, nullptr, &State::OnCsi, nullptr, nullptr, nullptr};
    vterm_screen_set_unrecognised_fallbacks(s.Screen, &Fallbacks, &s);
    // Without this libvterm ignores requests for the alternate screen.
    vterm_screen_enable_altscreen(s.Screen, 1);
    vterm_screen_reset(s.Screen, 1);
    VTermColor fg, bg;
    vterm_color_rgb(&fg, 0xC0, 0xC0, 0xC0);
    vterm_color_rgb(&bg, 0x10, 0x10, 0x10);
    vterm_state_set_default_colors(s.TermState, &fg, &bg);
    // Bold text in one of the colours 0 to 7 is shown in its bright partner, 8 to 15.
    vterm_state_set_bold_highbright(s.TermState, 1);
    // Reset once more, so that the blank screen starts out in the default colours just set.
    vterm_screen_reset(s.Screen, 1);
    // Goes to the emulator alone, as if something had been on the terminal earlier; it does not
    // appear in Output.
    if (!options.Preamble.empty()) {
        vterm_input_write(s.Term, options.Preamble.data(), options.Preamble.size());
        vterm_screen_flush_damage(s.Screen);
    }

    // Set before the fork, so the program finds the right size the first time it asks.
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.Rows);
    ws.ws_col = static_cast<unsigned short>(options.Columns);
    ::ioctl(s.Master, TIOCSWINSZ, &ws);

    // Everything the child needs is prepared before fork.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!DropFromEnvironment(*e)) env.emplace_back(*e);
    SetEntry(env, "TERM=xterm-256color");
    SetEntry(env, "LC_ALL=C.UTF-8");
    // Applied last, so a test can override or unset even TERM and LC_ALL.
    for (const std::string& entry : options.Environment) SetEntry(env, entry);
    // These pointers lead into the strings of env, so env must not change from here until the
    // fork.
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The program's path is also its argv[0]. It goes to execve as it is, without a search through
    // PATH.
    std::vector<std::string> args{options.Program};
    args.insert(args.end(), options.Arguments.begin(), options.Arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* directory = options.WorkingDirectory.empty() ? nullptr : options.WorkingDirectory.c_str();
    const char* slave = s.SlaveName.c_str();

    ::tcgetattr(s.Slave, &s.Initial);
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        // Blocked and ignored signals are inherited through exec, so both are put back to normal
        // here. Otherwise the program's reaction to a signal would depend on who started the
        // tests.
        sigset_t all;
        sigemptyset(&all);
        sigprocmask(SIG_SETMASK, &all, nullptr);
        for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
        ::setsid();
        // Opened anew after setsid, when the child has no controlling terminal, so that this one
        // can become it.
        int fd = ::open(slave, O_RDWR);
        // _exit skips the exit handlers and buffered output that the child has copied from the
        // test process. 127 is what a shell reports for a command it cannot run.
        if (fd < 0) _exit(127);
        ::ioctl(fd, TIOCSCTTY, 0);
        ::dup2(fd, 0);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        // If the descriptor is itself one of the standard three, closing it would take that stream
        // away.
        if (fd > 2) ::close(fd);
        // Done before execve, so a relative program path is resolved from the new directory.
        if (directory && ::chdir(directory) != 0) _exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails.
        _exit(127);
    }
    s.Pid = pid;
}

PtyTerminal::~PtyTerminal()
{
    State& s = *State_;
    // A program still running is killed and reaped, so that no test leaves a process or a zombie
    // behind. One already reaped is left alone, since its number may be in use again.
    if (s.Pid > 0 && !s.Status) {
        ::kill(s.Pid, SIGKILL);
        int status = 0;
        while (::waitpid(s.Pid, &status, 0) < 0 && errno == EINTR) {}
    }
    if (s.Master >= 0) ::close(s.Master);
    if (s.Slave >= 0) ::close(s.Slave);
    if (s.Term) vterm_free(s.Term);
}

void PtyTerminal::Type(std::string_view bytes) { State_->WriteMaster(bytes.data(), bytes.size()); }

void PtyTerminal::Pump(std::chrono::milliseconds timeout) { State_->ReadAvailable(static_cast<int>(timeout.count())); }

// Writes to the emulator as if the program had sent the bytes. The program sees nothing of it, and
// Output does not record it.
void PtyTerminal::FeedTerminal(std::string_view bytes)
{
    vterm_input_write(State_->Term, bytes.data(), bytes.size());
    vterm_screen_flush_damage(State_->Screen);
}

bool PtyTerminal::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto end = Clock::now() + timeout;
    for (;;) {
        // Pending output is taken in before the first check, so a timeout of zero still tests the
        // condition once against a current screen.
        State_->ReadAvailable(0);
        if (condition()) return true;
        auto now = Clock::now();
        if (now >= end) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        if (State_->Eof) {
            // Nothing more can arrive from the program; still let the clock run for conditions
            // that look at other things (its exit).
            ::usleep(2000);
            continue;
        }
        // Waits in slices of at most 20 ms, so that conditions not tied to output are looked at
        // regularly. The added millisecond makes up for rounding down: with 0.4 ms left the count
        // is 0, and the poll would return at once and spin.
        State_->ReadAvailable(static_cast<int>(left < 20 ? left + 1 : 20));
    }
}

// A row of 0 or less searches the whole screen. Rows are joined with line ends and lose their
// trailing blanks, so text that wraps, or that ends in blanks at the end of a row, is not found.
bool PtyTerminal::WaitForText(std::string_view text, int row, std::chrono::milliseconds timeout)
{
    return WaitFor(
        [&] {
            if (row > 0) return RowText(row).find(text) != std::string::npos;
            return ScreenText().find(text) != std::string::npos;
        },
        timeout);
}

int PtyTerminal::Columns() const
{
    int rows = 0, cols = 0;
    vterm_get_size(State_->Term, &rows, &cols);
    return cols;
}

int PtyTerminal::Rows() const
{
    int rows = 0, cols = 0;
    vterm_get_size(State_->Term, &rows, &cols);
    return rows;
}

Cell PtyTerminal::CellAt(int column, int row) const
{
    Cell out;
    VTermScreenCell cell;
    // Callers count from 1 and libvterm from 0: column 80, row 25 becomes row 24, column 79. A
    // place off the screen gives a default Cell.
    VTermPos pos{row - 1, column - 1};
    if (!vterm_screen_get_cell(State_->Screen, pos, &cell)) return out;
    out.Glyph = cell.chars[0] ? cell.chars[0] : U' ';
    // -2 stands for the terminal's default colour and -1 for a direct RGB value; anything else is
    // the palette index.
    auto index = [](const VTermColor& c, bool isDefault) {
        if (isDefault) return -2;
        return VTERM_COLOR_IS_INDEXED(&c) ? static_cast<int>(c.indexed.idx) : -1;
    };
    out.ForegroundIndex = index(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
    out.BackgroundIndex = index(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
    // Converted on copies, after the indexes were taken, because the conversion overwrites the
    // indexed form.
    VTermColor fg = cell.fg, bg = cell.bg;
    vterm_screen_convert_color_to_rgb(State_->Screen, &fg);
    vterm_screen_convert_color_to_rgb(State_->Screen, &bg);
    out.Foreground = Rgb(fg);
    out.Background = Rgb(bg);
    out.Bold = cell.attrs.bold;
    out.Underline = cell.attrs.underline != 0;
    out.Blink = cell.attrs.blink;
    out.Reverse = cell.attrs.reverse;
    return out;
}

std::string PtyTerminal::RowText(int row) const
{
    std::string s;
    for (int c = 1; c <= Columns(); ++c) s += Utf8(CellAt(c, row).Glyph);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string PtyTerminal::ScreenText() const
{
    std::string s;
    // Every row adds a line end, blank ones too, so the number of lines always equals the number
    // of rows.
    for (int r = 1; r <= Rows(); ++r) s += RowText(r) + "\n";
    return s;
}

const std::vector<std::string>& PtyTerminal::Scrollback() const { return State_->Scrollback; }

int PtyTerminal::CursorColumn() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(State_->TermState, &pos);
    return pos.col + 1;
}

int PtyTerminal::CursorRow() const
{
    VTermPos pos;
    vterm_state_get_cursorpos(State_->TermState, &pos);
    return pos.row + 1;
}

bool PtyTerminal::CursorVisible() const { return State_->CursorVisible; }

CursorShape PtyTerminal::Shape() const
{
    switch (State_->CursorShapeValue) {
    case VTERM_PROP_CURSORSHAPE_UNDERLINE: return CursorShape::Underline;
    case VTERM_PROP_CURSORSHAPE_BAR_LEFT: return CursorShape::Bar;
    // Any value other than the underline and the bar is reported as a block.
    default: return CursorShape::Block;
    }
}

bool PtyTerminal::CursorBlinking() const { return State_->CursorBlink; }
bool PtyTerminal::AlternateScreen() const { return State_->AltScreen; }
std::string PtyTerminal::Title() const { return State_->Title; }
int PtyTerminal::Bells() const { return State_->Bells; }
const std::string& PtyTerminal::Output() const { return State_->Output; }
const std::vector<ResizeRequest>& PtyTerminal::ResizeRequests() const { return State_->Resizes; }

// Takes columns first, while ApplySize takes rows first.
void PtyTerminal::Resize(int columns, int rows) { State_->ApplySize(rows, columns); }

termios PtyTerminal::Settings() const
{
    // Asked of the slave on every call, so this shows what the program has set by now, or what it
    // left behind after its end.
    termios t{};
    ::tcgetattr(State_->Slave, &t);
    return t;
}

const termios& PtyTerminal::InitialSettings() const { return State_->Initial; }

pid_t PtyTerminal::Pid() const { return State_->Pid; }

void PtyTerminal::SendSignal(int signal)
{
    // Goes to the program's process alone, not to its group.
    if (State_->Pid > 0 && !State_->Status) ::kill(State_->Pid, signal);
}

// Asks without blocking and reaps the program once it has ended. The kernel hands out the status
// only once, so it is stored here for all later calls.
bool PtyTerminal::Running()
{
    State& s = *State_;
    if (s.Status) return false;
    int status = 0;
    pid_t r = ::waitpid(s.Pid, &status, WNOHANG);
    // 0 means the program has not ended yet; an error is treated the same way.
    if (r != s.Pid) return true;
    ExitStatus e;
    if (WIFEXITED(status)) {
        e.Exited = true;
        e.Code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        e.Signalled = true;
        e.Signal = WTERMSIG(status);
    }
    s.Status = e;
    return false;
}

std::optional<ExitStatus> PtyTerminal::WaitForExit(std::chrono::milliseconds timeout)
{
    State& s = *State_;
    auto end = Clock::now() + timeout;
    // Goes on reading while it waits, because a program blocked on a full terminal would never get
    // to its exit. The end is learned from waitpid: the slave held open in State keeps the master
    // from reporting a hang-up.
    while (Running()) {
        if (Clock::now() >= end) return std::nullopt;
        if (s.Eof)
            ::usleep(1000);
        else
            s.ReadAvailable(5);
    }
    // What the program wrote last is still in the pseudo-terminal.
    for (int i = 0; i < 100 && !s.Eof; ++i) {
        std::size_t before = s.Output.size();
        // The first read allows 20 ms for late bytes, the later ones do not wait, and the first
        // that brings nothing ends the loop.
        s.ReadAvailable(i == 0 ? 20 : 0);
        if (s.Output.size() == before) break;
    }
    return s.Status;
}

// The names follow the key scripts, but the bytes are what xterm sends: F1 to F4 start with ESC O,
// the other function keys with ESC [, and Backspace is 0x7F. Names must match exactly, including
// case.
std::string XtermKey(std::string_view name)
{
    static const struct {
        const char* Name;
        const char* Bytes;
    } Keys[] = {
        {"Up", "\x1b[A"},           {"Down", "\x1b[B"},    {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
        {"Home", "\x1b[H"},         {"End", "\x1b[F"},     {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"},
        {"Ins", "\x1b[2~"},         {"Del", "\x1b[3~"},    {"F1", "\x1bOP"},    {"F2", "\x1bOQ"},
        {"F3", "\x1bOR"},           {"F4", "\x1bOS"},      {"F5", "\x1b[15~"},  {"F6", "\x1b[17~"},
        {"F7", "\x1b[18~"},         {"F8", "\x1b[19~"},    {"F9", "\x1b[20~"},  {"F10", "\x1b[21~"},
        {"F11", "\x1b[23~"},        {"F12", "\x1b[24~"},   {"Enter", "\r"},     {"Tab", "\t"},
        {"ShiftTab", "\x1b[Z"},     {"Backspace", "\x7f"}, {"Esc", "\x1b"},     {"CtrlLeft", "\x1b[1;5D"},
        {"CtrlRight", "\x1b[1;5C"},
    };
    for (const auto& k : Keys)
        if (name == k.Name) return k.Bytes;
    // Thrown instead of returning an empty string, which would let a misspelt key pass as one that
    // was never typed.
    throw std::invalid_argument("unknown key name: " + std::string(name));
}

// Puts six bits into each continuation byte and the rest into the lead byte. U+00E4 becomes C3 A4,
// and U+2588 becomes E2 96 88.
std::string Utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace e2e
