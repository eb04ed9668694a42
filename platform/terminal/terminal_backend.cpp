// The terminal backend: the emulated text screen and keyboard on a real terminal. Raw mode with
// the line discipline's signals kept, the alternate screen while running, and the terminal put
// back exactly as it was on every way out.
#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/tiocl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/cursor_shape.h"
#include "platform/display/frame_clock.h"
#include "platform/display/write_all.h"
#include "platform/pc/pc.h"
#include "platform/terminal/terminfo.h"

using backend::Backend;
using backend::KeyModifiers;
using backend::PushKeyBytes;
using backend::PushMouseEvent;
using backend::ShutdownReason;
using backend::TerminationDescriptor;
using backend::TerminationRequested;

namespace {

using terminal::OutputBuffer;
using terminal::TerminalBackend;

std::uint64_t MonotonicMicroseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

using display::WriteAll;

// The descriptor an output buffer's sink writes to, passed by address as the buffer's context.
int StandardOutput = 1;

void SinkToFd(void* context, const char* bytes, std::size_t count)
{
    WriteAll(*static_cast<const int*>(context), bytes, count);
}

KeyModifiers LinuxConsoleModifiers(void*)
{
    KeyModifiers m;
#if defined(__linux__)
    char state = TIOCL_GETSHIFTSTATE;
    if (::ioctl(0, TIOCLINUX, &state) == 0) {
        m.Shift = state & (1 << 0);
        m.Ctrl = state & (1 << 2);
        m.Alt = state & (1 << 3);
    }
#endif
    return m;
}

// The one backend the signal handlers act on.
std::atomic<TerminalBackend*> Active{nullptr};
volatile sig_atomic_t ResizePending = 0;
volatile sig_atomic_t RepaintPending = 0;

void OnWindowChange(int);
void OnStop(int);
void OnContinue(int);
void OnFatal(int);
void AtExit();

constexpr int OwnSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

constexpr const char* MouseOnSequence = "\x1b[?1000h\x1b[?1006h";
constexpr const char* MouseOffSequence = "\x1b[?1006l\x1b[?1000l";

// With standard input or output redirected, the program runs on the controlling terminal, as
// less does: /dev/tty takes the place of each redirected descriptor while the program runs, and
// the descriptors it stood for come back when the terminal is put back.
int RedirectedInput = -1, RedirectedOutput = -1;

bool TakeControllingTerminal(std::string& why)
{
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        why = "standard input and output are not both terminals, and there is no controlling terminal";
        return false;
    }
    if (!::isatty(0)) {
        RedirectedInput = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
        ::dup2(tty, 0);
    }
    if (!::isatty(1)) {
        RedirectedOutput = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
        ::dup2(tty, 1);
    }
    ::close(tty);
    return true;
}

// Safe in a signal handler: dup2 and close only.
void GiveBackRedirections()
{
    if (RedirectedInput >= 0) {
        ::dup2(RedirectedInput, 0);
        ::close(RedirectedInput);
        RedirectedInput = -1;
    }
    if (RedirectedOutput >= 0) {
        ::dup2(RedirectedOutput, 1);
        ::close(RedirectedOutput);
        RedirectedOutput = -1;
    }
}

}  // namespace

namespace terminal {

TerminalBackend::TerminalBackend(const GraphicsSettings& graphics)
    : Out_(&SinkToFd, &StandardOutput), GraphicsSettings_(graphics)
{
}

TerminalBackend::~TerminalBackend() { Restore(false); }

void TerminalBackend::Start()
{
    const char* term = std::getenv("TERM");
    bool utf8 = LocaleIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    Renderer_ = std::make_unique<ScreenRenderer>(ColourModeFor(term, std::getenv("COLORTERM")), utf8);
    Decoder_ = std::make_unique<KeyDecoder>(term, utf8);
    if (std::uint64_t wait = EscWaitFromEscdelay(std::getenv("ESCDELAY")); wait != ~std::uint64_t{0})
        Decoder_->SetEscWait(wait);
    // The Linux console has its own cursor-shape sequence and no DECSCUSR.
    LinuxConsole_ = term && std::strncmp(term, "linux", 5) == 0;
    Renderer_->SetLinuxCursorShapes(LinuxConsole_);
    const std::vector<std::string> terminfo =
        TerminfoDirectories(std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"));
    Renderer_->SetBrightBackgroundCodes(BrightBackgroundCodesFor(TerminfoColours(term, terminfo)));
    Zero_ = MonotonicMicroseconds();
    if (::pipe2(Wake_, O_CLOEXEC | O_NONBLOCK) != 0) Wake_[0] = Wake_[1] = -1;

    ::tcgetattr(0, &Saved_);
    Raw_ = Saved_;
    Raw_.c_iflag &= static_cast<tcflag_t>(~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON));
    Raw_.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | IEXTEN));  // ISIG stays
    Raw_.c_cc[VMIN] = 1;
    Raw_.c_cc[VTIME] = 0;
    ::tcsetattr(0, TCSANOW, &Raw_);

#if defined(__linux__)
    char state = TIOCL_GETSHIFTSTATE;
    if (::ioctl(0, TIOCLINUX, &state) == 0) Decoder_->SetModifierReader(&LinuxConsoleModifiers, nullptr);
#endif

    // Where the cursor stands on the user's screen: the program starts there.
    int startColumn = 1, startRow = 1;
    QueryCursorPosition(startColumn, startRow);
    StartColumn_ = startColumn;
    StartRow_ = startRow;

    LastFrame_.assign(ScreenColumns * 50 * 2, 0);
    for (std::size_t i = 0; i < LastFrame_.size(); i += 2) {
        LastFrame_[i] = ' ';
        LastFrame_[i + 1] = 7;
    }

    // Standard error would land on the emulated screen: hold it until the end.
    if (::isatty(2)) {
        HeldErrors_ = ::memfd_create("zolta-stderr", MFD_CLOEXEC);
        if (HeldErrors_ >= 0) SavedStderr_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (HeldErrors_ < 0 || SavedStderr_ < 0) {
            if (HeldErrors_ >= 0) ::close(HeldErrors_);
            HeldErrors_ = -1;
        }
    }

    Active.store(this);
    InstallHandlers();
    std::atexit(&AtExit);

    Enter();
    ReadSize();
    DetectGraphics();
    Active_ = true;
    PlaceCursor(std::min(startColumn, ScreenColumns), std::min(startRow, 25));
}

std::uint64_t TerminalBackend::NowMicroseconds() { return MonotonicMicroseconds() - Zero_; }

void TerminalBackend::WaitUntil(std::uint64_t deadline, bool wakeOnKey)
{
    // One ppoll per round: it returns at once for input that is already there, so an idle
    // program costs a wake-up per wait and nothing more.
    for (;;) {
        Service();
        if (TerminationRequested() || Stopping_.load()) return;
        std::uint64_t now = NowMicroseconds();
        std::uint64_t wake = std::min({deadline, NextBlink_, DecoderDeadline()});
        std::uint64_t wait = wake > now ? wake - now : 0;
        pollfd fds[3];
        int n = 0, input = -1, woken = -1;
        if (!InputGone_) {
            input = n;
            fds[n++] = {0, POLLIN, 0};
        }
        if (Wake_[0] >= 0) {
            woken = n;
            fds[n++] = {Wake_[0], POLLIN, 0};
        }
        if (int t = TerminationDescriptor(); t >= 0) fds[n++] = {t, POLLIN, 0};
        timespec ts{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
        bool forever = wake == ~std::uint64_t{0};
        int ready = ::ppoll(fds, static_cast<nfds_t>(n), forever ? nullptr : &ts, nullptr);
        if (ready > 0 && woken >= 0 && fds[woken].revents) {
            char drain[64];
            while (::read(Wake_[0], drain, sizeof drain) > 0) {}
        }
        bool readable = ready > 0 && input >= 0 && fds[input].revents;
        LastInputCheck_ = NowMicroseconds();
        bool typed = ReadInput(readable ? KnownReadable : DecodeOnly);
        if (wakeOnKey && typed) return;
        if (NowMicroseconds() >= deadline) return;
    }
}

void TerminalBackend::PollInput()
{
    Service();
    // A wait has just looked (or another poll did, within the millisecond): what is there
    // is decoded without asking the terminal again, which halves the cost of a program
    // that polls and sleeps a millisecond at a time. Nothing is lost; at worst a key shows
    // up one millisecond later.
    std::uint64_t now = NowMicroseconds();
    if (now - LastInputCheck_ < 1000) {
        ReadInput(DecodeOnly);
        return;
    }
    LastInputCheck_ = now;
    ReadInput(0);
}

void TerminalBackend::Present()
{
    if (Stopping_.load() || !Active_) return;
    std::lock_guard<std::mutex> lock(OutputLock_);
    if (Stopping_.load()) return;
    Rows_ = ScreenRows();
    Monochrome_ = CurrentAdapter() == Adapter::Monochrome;
    BlinkEnabled_ = BlinkEnabled();
    for (std::size_t i = 0; i < Palette_.size(); ++i) {
        const DacEntry colour = TextColour(static_cast<int>(i));
        // Each 6-bit level widened to 8 bits as the window's renderer does: 63 is 255, 42 is 0xAA.
        auto widen = [](std::uint8_t v) { return static_cast<std::uint32_t>((v & 63) << 2 | (v & 63) >> 4); };
        Palette_[i] = widen(colour.Red) << 16 | widen(colour.Green) << 8 | widen(colour.Blue);
    }
    std::memcpy(LastFrame_.data(), VisibleScreen(), static_cast<std::size_t>(ScreenColumns * Rows_ * 2));
    CursorState cursor = Cursor();
    CursorColumn_ = cursor.Column;
    CursorRow_ = cursor.Row;
    CursorVisible_ = CursorVisible();
    CursorUnderline_ = display::CursorIsUnderline(cursor.StartLine, cursor.EndLine);
    FullCursor_ = cursor;
    Adapter_ = CurrentAdapter();
    if (Graphics_) {
        bool cursorEmulation = false;
        if (const render::CodePageFont* rom = GraphicsFont(cursorEmulation)) TakeMachineLook(*rom, Look_);
    }
    DrawLocked();
}

void TerminalBackend::Beep()
{
    if (Stopping_.load() || !Entered_) return;
    std::lock_guard<std::mutex> lock(OutputLock_);
    Out_.Put('\a');
    Out_.Flush();
}

void TerminalBackend::SetMouseReporting(bool on)
{
    std::lock_guard<std::mutex> lock(OutputLock_);
    if (Stopping_.load() || (MouseOn_ != 0) == on) return;
    Decoder_->SetMouseReporting(on);
    if (!on) PutMouseOff(Out_);
    MouseOn_ = on ? 1 : 0;
    if (on && Entered_) Out_.Put(MouseOnSequence);
    Out_.Flush();
}

void TerminalBackend::PutMouseOff(OutputBuffer& out) const
{
    if (MouseOn_ && Entered_) out.Put(MouseOffSequence);
}

void TerminalBackend::Shutdown(ShutdownReason reason, int exitCode)
{
    (void)exitCode;
    // The last screen is reprinted for the program's own endings; after a signal the user
    // gets the terminal back as it was.
    Restore(reason != ShutdownReason::Signal);
}

void TerminalBackend::Leave()
{
    if (!Entered_) return;
    OutputBuffer out(&SinkToFd, &StandardOutput);
    // ESC first: it ends any sequence a frame was in the middle of.
    PutMouseOff(out);
    out.Put(LeaveSequence());
    Entered_ = 0;
    out.Flush();
    ::tcsetattr(0, TCSANOW, &Saved_);
    ReleaseErrors();
}

void TerminalBackend::Enter()
{
    if (Entered_) {
        ::tcsetattr(0, TCSANOW, &Raw_);  // the shell may have put its own settings back
        RepaintPending = 1;
        Wake();
        return;
    }
    ::tcsetattr(0, TCSANOW, &Raw_);
    HoldErrors();
    WriteAll(1, "\x1b[?1049h\x1b[?7l\x1b[?25l", 19);
    if (MouseOn_) WriteAll(1, MouseOnSequence, std::strlen(MouseOnSequence));
    Entered_ = 1;
    RepaintPending = 1;
    Wake();
}

const char* TerminalBackend::LeaveSequence() const
{
    if (LeaveGraphics_ == static_cast<sig_atomic_t>(GraphicsProtocol::Kitty))
        return "\x1b\\\x1b_Ga=d,d=A,q=2;\x1b\\\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
    if (LeaveGraphics_ == static_cast<sig_atomic_t>(GraphicsProtocol::Sixel))
        return "\x1b\\\x1b[?80l\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
    return LinuxConsole_ ? "\x1b[0m\x1b[?7h\x1b[?0c\x1b[?25h\x1b[?1049l"
                         : "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h\x1b[?1049l";
}

void TerminalBackend::PutSizeBack()
{
    if (!Resized_) return;
    OutputBuffer out(&SinkToFd, &StandardOutput);
    PutSizeRequest(out, OriginalRows_, OriginalColumns_);
    out.Flush();
}

bool TerminalBackend::Foreground() const { return ::tcgetpgrp(0) == ::getpgrp(); }

bool TerminalBackend::Running() const { return Active_ && !Stopping_.load(); }

void TerminalBackend::Wake()
{
    if (Wake_[1] >= 0) {
        char b = 1;
        ssize_t ignored = ::write(Wake_[1], &b, 1);
        (void)ignored;
    }
}

void TerminalBackend::Restore(bool full)
{
    if (Restored_.exchange(true)) return;
    if (Active.load() != this) return;
    Stopping_.store(true);
    // A frame being written on the main thread finishes first (the signal watcher may be
    // the caller); one stuck on a blocked terminal is not waited for long.
    bool locked = false;
    for (int i = 0; i < 300 && !(locked = OutputLock_.try_lock()); ++i) {
        timespec ms{0, 1'000'000};
        ::nanosleep(&ms, nullptr);
    }
    OutputBuffer out(&SinkToFd, &StandardOutput);
    if (Entered_) {
        PutMouseOff(out);
        out.Put(LeaveSequence());
        Entered_ = 0;
    }
    if (Resized_) PutSizeRequest(out, OriginalRows_, OriginalColumns_);
    out.Flush();
    ::tcsetattr(0, TCSANOW, &Saved_);
    if (full && Renderer_) {
        // What the program drew stays readable, as it would on DOS. Blank rows above the
        // place where it started stand for the user's own lines, which are still there.
        auto blankRow = [&](int r) {
            for (int c = 0; c < ScreenColumns; ++c) {
                std::uint8_t ch = LastFrame_[(static_cast<std::size_t>(r) * ScreenColumns + c) * 2];
                if (ch != 0 && ch != ' ' && ch != 255) return false;
            }
            return true;
        };
        int first = 0;
        while (first < Rows_ && first < StartRow_ - 1 && blankRow(first)) ++first;
        bool any = false;
        for (int r = first; r < Rows_ && !any; ++r) any = !blankRow(r);
        if (any) {
            if (StartColumn_ > 1) out.Put("\r\n");
            WriteFinalScreen(*Renderer_, LastFrame_.data() + static_cast<std::size_t>(first) * ScreenColumns * 2,
                             Rows_ - first, Monochrome_, BlinkEnabled_, out);
            out.Flush();
        }
    }
    ReleaseErrors();
    RestoreHandlers();
    GiveBackRedirections();
    Active.store(nullptr);
    if (locked) OutputLock_.unlock();
}

void TerminalBackend::InstallHandlers()
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = &OnWindowChange;
    sigaction(SIGWINCH, &action, &Previous_[0]);
    action.sa_handler = &OnStop;
    sigaction(SIGTSTP, &action, &Previous_[1]);
    action.sa_handler = &OnContinue;
    sigaction(SIGCONT, &action, &Previous_[2]);
    for (std::size_t i = 0; i < std::size(FatalSignals); ++i) {
        struct sigaction old {};
        sigaction(FatalSignals[i], nullptr, &old);
        if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;  // someone else's
        struct sigaction fatal {};
        sigemptyset(&fatal.sa_mask);
        fatal.sa_flags = SA_RESETHAND | SA_NODEFER;
        fatal.sa_handler = &OnFatal;
        sigaction(FatalSignals[i], &fatal, nullptr);
        FatalInstalled_[i] = true;
    }
}

void TerminalBackend::RestoreHandlers()
{
    for (std::size_t i = 0; i < std::size(OwnSignals); ++i) sigaction(OwnSignals[i], &Previous_[i], nullptr);
    for (std::size_t i = 0; i < std::size(FatalSignals); ++i)
        if (FatalInstalled_[i]) signal(FatalSignals[i], SIG_DFL);
}

void TerminalBackend::HoldErrors()
{
    if (HeldErrors_ >= 0) ::dup2(HeldErrors_, 2);
}

void TerminalBackend::ReleaseErrors()
{
    if (HeldErrors_ < 0) return;
    ::dup2(SavedStderr_, 2);
    struct stat st {};
    if (::fstat(HeldErrors_, &st) != 0) return;
    char buffer[4096];
    while (HeldShown_ < st.st_size) {
        ssize_t n = ::pread(HeldErrors_, buffer, sizeof buffer, HeldShown_);
        if (n <= 0) break;
        WriteAll(2, buffer, static_cast<std::size_t>(n));
        HeldShown_ += n;
    }
}

void TerminalBackend::PutSizeRequest(OutputBuffer& out, int rows, int columns)
{
    out.Put("\x1b[8;");
    out.PutNumber(static_cast<unsigned>(rows));
    out.Put(';');
    out.PutNumber(static_cast<unsigned>(columns));
    out.Put('t');
}

void TerminalBackend::QueryCursorPosition(int& column, int& row)
{
    Decoder_->ExpectPositionReport();
    WriteAll(1, "\x1b[6n", 4);
    std::uint64_t end = NowMicroseconds() + 250'000;
    for (;;) {
        int r = 0, c = 0;
        if (Decoder_->TakePositionReport(r, c)) {
            if (r >= 1 && c >= 1) {
                row = r;
                column = c;
            }
            return;
        }
        std::uint64_t now = NowMicroseconds();
        if (now >= end || InputGone_) return;
        ReadInput(static_cast<int>((end - now) / 1000 + 1));
    }
}

std::uint64_t TerminalBackend::DecoderDeadline() const
{
    std::uint64_t d = Decoder_->PendingDeadline();
    return d == ~std::uint64_t{0} ? d : d - Zero_;
}

bool TerminalBackend::ReadInput(int timeoutMs)
{
    if (!InputGone_ && timeoutMs != DecodeOnly) {
        pollfd p{0, POLLIN, 0};
        if (timeoutMs == KnownReadable || ::poll(&p, 1, timeoutMs) > 0) {
            std::uint8_t buffer[4096];
            for (;;) {
                ssize_t n = ::read(0, buffer, sizeof buffer);
                if (n > 0) {
                    Decoder_->Feed(buffer, static_cast<std::size_t>(n), MonotonicMicroseconds());
                    pollfd again{0, POLLIN, 0};
                    if (static_cast<std::size_t>(n) == sizeof buffer && ::poll(&again, 1, 0) > 0) continue;
                    break;
                }
                if (n < 0 && (errno == EINTR || errno == EAGAIN)) break;
                // End of file or EIO: the terminal has hung up. End as a hang-up does.
                InputGone_ = true;
                ::kill(::getpid(), SIGHUP);
                break;
            }
        }
    }
    Keys_.clear();
    Decoder_->Decode(MonotonicMicroseconds(), Keys_);
    MouseEvents_.clear();
    Decoder_->TakeMouseEvents(MouseEvents_);
    for (const MouseEvent& event : MouseEvents_) PushMouseEvent(event);
    if (Keys_.empty()) return false;
    PushKeyBytes(Keys_.data(), Keys_.size());
    return true;
}

void TerminalBackend::ReadSize()
{
    winsize ws{};
    int columns = 80, rows = 25;
    if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        columns = ws.ws_col;
        rows = ws.ws_row;
    }
    TermColumns_ = columns;
    TermRows_ = rows;
    Renderer_->SetTerminalSize(columns, rows);
    if (Graphics_) {
        // A new font size shows in the pixel size the terminal reports with its cells.
        int cellWidth = Graphics_->Layout().CellWidth, cellHeight = Graphics_->Layout().CellHeight;
        if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col > 0 && ws.ws_row > 0) {
            cellWidth = ws.ws_xpixel / ws.ws_col;
            cellHeight = ws.ws_ypixel / ws.ws_row;
        }
        Graphics_->SetGeometry(cellWidth, cellHeight, columns, rows);
    }
}

void TerminalBackend::DetectGraphics()
{
    const GraphicsChoice choice = GraphicsSettings_.Choice;
    // The Linux console shows neither, and would print the query's text.
    if (choice == GraphicsChoice::Off || !GraphicsSettings_.Loader || (LinuxConsole_ && choice == GraphicsChoice::Auto))
        return;
    GraphicsReplies replies;
    std::vector<std::string> answers;
    Decoder_->KeepReplies(true);
    WriteAll(1, GraphicsQuery, sizeof GraphicsQuery - 1);
    const std::uint64_t end = NowMicroseconds() + GraphicsQueryMicroseconds;
    // The device attributes come last: once they are in, so is every other answer.
    while (!replies.Attributes && !InputGone_) {
        const std::uint64_t now = NowMicroseconds();
        if (now >= end) break;
        ReadInput(static_cast<int>((end - now + 999) / 1000));
        Decoder_->TakeReplies(answers);
        for (const std::string& answer : answers) ReadGraphicsReply(answer, replies);
        answers.clear();
    }
    Decoder_->KeepReplies(false);
    const GraphicsProtocol protocol = ProtocolFor(choice, replies);
    if (protocol == GraphicsProtocol::Text) return;
    int cellWidth = 0, cellHeight = 0;
    if (!CellPixelsOf(replies, TermColumns_, TermRows_, cellWidth, cellHeight)) {
        winsize ws{};
        if (::ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0 && ws.ws_col > 0 &&
            ws.ws_row > 0) {
            cellWidth = ws.ws_xpixel / ws.ws_col;
            cellHeight = ws.ws_ypixel / ws.ws_row;
        } else if (choice == GraphicsChoice::Auto) {
            return;  // no size to draw at
        } else {
            cellWidth = 8;  // forced on a terminal that tells nothing: the VGA's own cells
            cellHeight = 16;
        }
    }
    Graphics_ = std::make_unique<GraphicsRenderer>(protocol);
    Graphics_->SetGeometry(cellWidth, cellHeight, TermColumns_, TermRows_);
    LeaveGraphics_ = static_cast<sig_atomic_t>(protocol);
    // Sixel images then start at the screen's top-left corner and never scroll it.
    if (protocol == GraphicsProtocol::Sixel) WriteAll(1, "\x1b[?80h", 6);
}

const render::CodePageFont* TerminalBackend::GraphicsFont(bool& cursorEmulation)
{
    const int rows = Rows_ == 50 ? 50 : 25;
    for (const auto& loaded : Fonts_) {
        if (loaded->ForAdapter == Adapter_ && loaded->Rows == rows) {
            cursorEmulation = loaded->CursorEmulation;
            return loaded->Loaded ? &loaded->Font : nullptr;
        }
    }
    auto loaded = std::make_unique<LoadedFont>();
    loaded->ForAdapter = Adapter_;
    loaded->Rows = rows;
    std::string error;
    loaded->Loaded = GraphicsSettings_.Loader(Adapter_, rows, loaded->Font, loaded->CursorEmulation, error);
    cursorEmulation = loaded->CursorEmulation;
    Fonts_.push_back(std::move(loaded));
    if (!Fonts_.back()->Loaded) {
        DropGraphics(error);
        return nullptr;
    }
    return &Fonts_.back()->Font;
}

void TerminalBackend::DropGraphics(const std::string& why)
{
    // Standard error is held while the program runs: the reason shows at the end.
    std::string line = "zolta: text cells instead of images: " + why + "\n";
    WriteAll(2, line.data(), line.size());
    if (Graphics_ && Graphics_->Protocol() == GraphicsProtocol::Kitty) Out_.Put("\x1b_Ga=d,d=A,q=2;\x1b\\");
    if (Graphics_ && Graphics_->Protocol() == GraphicsProtocol::Sixel) Out_.Put("\x1b[?80l");
    Out_.Put("\x1b[0m\x1b[2J");
    Graphics_.reset();
    LeaveGraphics_ = 0;
    Renderer_->Invalidate();
}

void TerminalBackend::Service()
{
    if (!Active_ || Stopping_.load()) return;
    bool resize = ResizePending, repaint = RepaintPending;
    bool blink = NowMicroseconds() >= NextBlink_;
    if (!resize && !repaint && !blink) return;
    std::lock_guard<std::mutex> lock(OutputLock_);
    if (Stopping_.load() || !Entered_) return;
    if (resize) {
        ResizePending = 0;
        ReadSize();
        Renderer_->Invalidate();
        if (Graphics_) Graphics_->Invalidate();
    }
    if (repaint) {
        RepaintPending = 0;
        Renderer_->Invalidate();
        if (Graphics_) Graphics_->Invalidate();
    }
    DrawLocked();
}

void TerminalBackend::DrawLocked()
{
    if (!Entered_) return;
    if (RepaintPending) {
        RepaintPending = 0;
        Renderer_->Invalidate();
        if (Graphics_) Graphics_->Invalidate();
    }
    // A terminal too small for the mode is asked to grow once per size it needs; the
    // size it had is put back at the end.
    if ((TermColumns_ < ScreenColumns || TermRows_ < Rows_) && RequestedRows_ != Rows_) {
        if (!Resized_) {
            OriginalColumns_ = TermColumns_;
            OriginalRows_ = TermRows_;
            Resized_ = true;
        }
        RequestedRows_ = Rows_;
        PutSizeRequest(Out_, std::max(TermRows_, Rows_), std::max(TermColumns_, ScreenColumns));
    }
    std::uint64_t now = NowMicroseconds();
    bool cursorEmulation = false;
    if (Graphics_) {
        if (const render::CodePageFont* font = GraphicsFont(cursorEmulation)) {
            GraphicsFrame frame;
            frame.Cells = LastFrame_.data();
            frame.Rows = Rows_;
            frame.Font = font;
            ApplyMachineLook(Look_, frame);
            frame.Monochrome = Monochrome_;
            frame.BlinkEnabled = BlinkEnabled_;
            frame.CursorEmulation = cursorEmulation;
            frame.Cursor = FullCursor_;
            int first = 0, last = 0;
            frame.CursorVisible =
                CursorVisible_ && display::CursorScanLines(FullCursor_.StartLine, FullCursor_.EndLine, font->Height,
                                                           cursorEmulation, first, last);
            frame.Now = now;
            Graphics_->Draw(frame, Out_);
            Out_.Flush();
            NextBlink_ = Graphics_->NextChange(now);
            return;
        }
    }
    Frame frame;
    frame.Cells = LastFrame_.data();
    frame.Rows = Rows_;
    frame.Monochrome = Monochrome_;
    frame.BlinkOn = display::CellBlinkOnAt(now);
    frame.BlinkEnabled = BlinkEnabled_;
    frame.Palette = &Palette_;
    frame.CursorColumn = CursorColumn_;
    frame.CursorRow = CursorRow_;
    frame.CursorVisible = CursorVisible_;
    frame.CursorUnderline = CursorUnderline_;
    Renderer_->Draw(frame, Out_);
    Out_.Flush();
    NextBlink_ = Renderer_->HasBlinkingCells() ? display::NextCellBlinkChange(now) : ~std::uint64_t{0};
}

}  // namespace terminal

namespace {

void OnWindowChange(int)
{
    int saved = errno;
    ResizePending = 1;
    if (TerminalBackend* b = Active.load()) b->Wake();
    errno = saved;
}

void OnStop(int)
{
    int saved = errno;
    TerminalBackend* b = Active.load();
    if (b && b->Running()) b->Leave();
    // Stop for real with the default action; execution goes on here after SIGCONT (or at once
    // when the process group is orphaned and the stop is discarded).
    struct sigaction dfl {
    }, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    if (b && b->Running() && b->Foreground()) b->Enter();
    errno = saved;
}

void OnContinue(int)
{
    int saved = errno;
    TerminalBackend* b = Active.load();
    // In the background the terminal is not ours to change; fg sends SIGCONT again.
    if (b && b->Running() && b->Foreground()) b->Enter();
    errno = saved;
}

void OnFatal(int signalNumber)
{
    if (TerminalBackend* b = Active.load()) {
        b->Leave();
        b->PutSizeBack();
    }
    // SA_RESETHAND has put the default action back: the signal ends the program as it would have.
    raise(signalNumber);
}

void AtExit()
{
    if (TerminalBackend* b = Active.load()) b->Restore(true);
}

}  // namespace

std::unique_ptr<Backend> terminal::CreateTerminalBackend(std::string& why, const GraphicsSettings& graphics)
{
    const char* term = std::getenv("TERM");
    if (term && std::strcmp(term, "dumb") == 0) {
        why = "the terminal (TERM=dumb) cannot place the cursor";
        return nullptr;
    }
    if ((!::isatty(0) || !::isatty(1)) && !TakeControllingTerminal(why)) return nullptr;
    return std::make_unique<TerminalBackend>(graphics);
}
