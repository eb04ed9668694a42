// The emulated machine: video memory and BIOS, the status port on a 70.087 Hz frame clock, the
// console of the run-time library, keyboard queue, clock, random numbers, heap and the ways a
// program ends.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include <semaphore.h>
#include <unistd.h>

#include "platform/backend/backend.h"
#include "platform/headless/headless.h"
#include "platform/pc/machine.h"
#include "platform/pc/pc.h"
#include "platform/headless/testing.h"

namespace {

constexpr std::size_t SegmentBytes = 32768;

// The display: 70.087 frames per second of 449 lines (standard VGA 400-line timing). Frame k
// begins with its vertical retrace (two lines), then the back porch, 400 visible lines and the
// front porch; in every line the last fifth is horizontal blanking.
constexpr std::uint64_t FramesPerKilosecond = 70087;
constexpr std::uint64_t Giga = 1'000'000'000;
constexpr std::uint64_t LinesPerFrame = 449;
constexpr std::uint64_t RetraceLines = 2;
constexpr std::uint64_t FirstVisibleLine = 37;
constexpr std::uint64_t VisibleLines = 400;
constexpr std::uint64_t VisibleLineFraction = 800'000'000;  // of Giga

std::uint64_t FrameOf(std::uint64_t microseconds)
{
    return microseconds * FramesPerKilosecond / Giga;
}

std::uint64_t FrameStart(std::uint64_t frame)
{
    return (frame * Giga + FramesPerKilosecond - 1) / FramesPerKilosecond;
}

struct Machine {
    Adapter DisplayAdapter = Adapter::Vga;
    std::array<std::uint8_t, SegmentBytes> ColorMemory{};
    std::array<std::uint8_t, SegmentBytes> MonochromeMemory{};
    int Rows = 25;
    CursorState Cursor;
    TextAttribute Attribute = 7;
    TextAttribute StartAttribute = 7;

    std::deque<std::uint8_t> Keys;
    std::size_t KeysRead = 0;

    std::uint64_t LastPresentedFrame = ~std::uint64_t{0};
    bool PresentPending = false;

    bool StatusBit3Seen = true;  // the clock starts inside a retrace
    std::uint64_t ClearRunStart = 0;
    std::uint64_t LastPortRead = 0;

    std::uint64_t RandomState = 0x853c49e6748fea9bULL;
    std::size_t HeapLimit = 0, HeapInUse = 0, HeapLive = 0;

    std::uint32_t StartTimeOfDay = 0;
    std::uint64_t FallbackClock = 0;  // the clock while no backend is installed
    // Idle detection for keyboard polling loops (see Delay).
    bool PolledEmpty = false;
    unsigned IdleWaits = 0;
    std::uint64_t IdleScreenSum = 0;
};

Machine M;
std::unique_ptr<Backend> CurrentBackendOwner;
std::vector<void (*)()> ExitProcedures;
// The stop's line is formatted in place: it is also how exhausted memory ends the program.
char ErrorText[64];
std::size_t ErrorLength = 0;
std::string ErrorLine;  // RunErrorMessage's copy
bool InRun = false;
bool Started = false;
std::atomic<bool> Ending{false};

// Signals: the handler only notes the signal, wakes whoever polls the descriptor and posts the
// semaphore of the watcher thread. The machine ends the program at its next poll point; if it
// does not get there soon (blocked somewhere else), the watcher ends it instead.
volatile std::sig_atomic_t PendingSignal = 0;
int WakePipe[2] = {-1, -1};
sem_t SignalSemaphore;

void EndOnSignal(int signalNumber);

inline void CheckSignal()
{
    if (PendingSignal != 0) EndOnSignal(PendingSignal);
}

Backend* TheBackend()
{
    return CurrentBackendOwner.get();
}

std::uint64_t Now()
{
    Backend* b = TheBackend();
    return b ? b->NowMicroseconds() : M.FallbackClock;
}

void WaitUntilTime(std::uint64_t deadline, bool wakeOnKey)
{
    if (Backend* b = TheBackend()) {
        b->WaitUntil(deadline, wakeOnKey);
    } else if (deadline != ~std::uint64_t{0} && deadline > M.FallbackClock) {
        M.FallbackClock = deadline;
    }
}

void Present(bool force)
{
    Backend* b = TheBackend();
    if (!b) return;
    std::uint64_t frame = FrameOf(Now());
    if (!force && frame == M.LastPresentedFrame) {
        M.PresentPending = true;
        return;
    }
    M.LastPresentedFrame = frame;
    M.PresentPending = false;
    b->Present();
}

// Waits until the deadline, or a key when wakeOnKey, presenting a skipped frame on the way.
void Wait(std::uint64_t deadline, bool wakeOnKey)
{
    bool waited = false;
    for (;;) {
        CheckSignal();
        if (wakeOnKey && !M.Keys.empty()) return;
        std::uint64_t now = Now();
        if (now >= deadline) {
            // A wait that has already passed still lets input in (and types a scripted key).
            if (!waited) WaitUntilTime(now, false);
            return;
        }
        std::uint64_t nextFrame = FrameStart(FrameOf(now) + 1);
        bool pending = M.PresentPending;
        WaitUntilTime(pending ? std::min(nextFrame, deadline) : deadline, wakeOnKey);
        waited = true;
        if (pending && Now() >= nextFrame) Present(false);
    }
}

bool Monochrome()
{
    return M.DisplayAdapter == Adapter::Monochrome;
}

std::uint8_t* Visible()
{
    return Monochrome() ? M.MonochromeMemory.data() : M.ColorMemory.data();
}

std::uint16_t EquipmentWord()
{
    // One diskette drive, one serial and one parallel port, and the initial video mode:
    // bits 4-5 = 10 for 80x25 colour, 11 for 80x25 monochrome.
    return static_cast<std::uint16_t>(0x4221 | (Monochrome() ? 0x0010 : 0x0000));
}

CursorState DefaultCursor()
{
    CursorState c;
    if (Monochrome() && M.Rows == 25) {
        c.StartLine = 11;
        c.EndLine = 12;
    }
    return c;
}

void ClearVisible(TextAttribute attribute)
{
    std::uint8_t* screen = Visible();
    for (int i = 0; i < ScreenColumns * M.Rows; ++i) {
        screen[i * 2] = ' ';
        screen[i * 2 + 1] = attribute;
    }
}

void ScrollUp()
{
    std::uint8_t* screen = Visible();
    std::size_t row = ScreenColumns * 2;
    std::memmove(screen, screen + row, row * static_cast<std::size_t>(M.Rows - 1));
    std::uint8_t* last = screen + row * static_cast<std::size_t>(M.Rows - 1);
    for (int x = 0; x < ScreenColumns; ++x) {
        last[x * 2] = ' ';
        last[x * 2 + 1] = M.Attribute;
    }
}

void LineFeed()
{
    if (M.Cursor.Row < M.Rows) {
        ++M.Cursor.Row;
    } else {
        ScrollUp();
    }
}

std::uint8_t StatusRegister(std::uint64_t now)
{
    std::uint64_t phase = now * FramesPerKilosecond % Giga;
    std::uint64_t scaled = phase * LinesPerFrame;
    std::uint64_t line = scaled / Giga;
    std::uint64_t inLine = scaled % Giga;
    bool retrace = line < RetraceLines;
    bool visible = line >= FirstVisibleLine && line < FirstVisibleLine + VisibleLines && inLine < VisibleLineFraction;
    return static_cast<std::uint8_t>((visible ? 0 : 0x01) | (retrace ? 0x08 : 0));
}

std::uint32_t LocalTimeOfDayMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::time_t seconds = ts.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    return static_cast<std::uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                                      ts.tv_nsec / 1'000'000);
}

// --- ending ------------------------------------------------------------------------------------

bool BeginEnding()
{
    return !Ending.exchange(true);
}

bool RunningExitProcedures = false;

// EndProgram or RunError while the program is already ending: from an exit procedure the
// ending goes on with the next one; otherwise another thread is finishing the program.
[[noreturn]] void EndAgain(int exitCode)
{
    if (InRun || RunningExitProcedures) throw ProgramEnded{exitCode};
    for (;;) pause();
}

[[noreturn]] void Finish(ShutdownReason reason, int exitCode)
{
    Present(true);
    if (Backend* b = TheBackend()) b->Shutdown(reason, exitCode);
    if (InRun) throw ProgramEnded{exitCode};
    if (reason != ShutdownReason::Signal) machine::PrintEndingReport();
    std::fflush(stdout);
    std::exit(exitCode);
}

void EndOnSignal(int signalNumber)
{
    if (InRun) return;  // tests install no handlers; nothing to do
    if (!BeginEnding()) return;  // an ending is already under way
    machine::RunExitProcedures();
    Finish(ShutdownReason::Signal, 128 + signalNumber);
}

void OnSignal(int signalNumber)
{
    int saved = errno;
    if (PendingSignal == 0) PendingSignal = signalNumber;
    if (WakePipe[1] >= 0) {
        char byte = 1;
        ssize_t ignored = write(WakePipe[1], &byte, 1);
        (void)ignored;
    }
    sem_post(&SignalSemaphore);
    errno = saved;
}

// Ends the program when a signal came and the machine did not reach a poll point in time.
void SignalWatcher()
{
    while (sem_wait(&SignalSemaphore) != 0) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (!BeginEnding()) return;
    int code = 128 + PendingSignal;
    machine::RunExitProcedures();
    if (Backend* b = TheBackend()) b->Shutdown(ShutdownReason::Signal, code);
    _exit(code);
}

// Every signal whose default action ends the process without a core dump, real-time signals
// included, ends the program as an interruption does: exit procedures, the display put back,
// 128 + n. (The core-dumping ones are the backend's: it puts the display back and lets the
// default action happen.) SIGPIPE and SIGXFSZ are ignored: a write to a closed pipe or past the
// file size limit then fails as any other write does.
void TerminatingSignals(sigset_t& set)
{
    sigemptyset(&set);
    for (int s : {SIGHUP, SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO}) sigaddset(&set, s);
#ifdef SIGSTKFLT
    sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGPWR
    sigaddset(&set, SIGPWR);
#endif
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
}

void InstallSignalHandlers()
{
    if (pipe(WakePipe) != 0) WakePipe[0] = WakePipe[1] = -1;
    sem_init(&SignalSemaphore, 0, 0);
    // The watcher takes no signals itself, so that they interrupt the main thread's waits.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    std::thread(SignalWatcher).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    sigset_t terminating;
    TerminatingSignals(terminating);
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read or poll returns with EINTR
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&terminating, s) == 1) sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

std::unique_ptr<Backend> ChooseBackend()
{
    std::string why;
    const char* forced = std::getenv("ZOLTA_BACKEND");
    if (forced && *forced) {
        std::string name = forced;
        std::unique_ptr<Backend> b;
        if (name == "terminal") {
            b = CreateTerminalBackend(why);
        } else if (name == "window") {
            b = CreateWindowBackend(why);
        } else if (name == "headless") {
            b = CreateHeadlessBackend(why);
        } else {
            std::fprintf(stderr, "zolta: unknown ZOLTA_BACKEND \"%s\" (terminal, window or headless)\n", forced);
            std::exit(1);
        }
        if (!b) {
            std::fprintf(stderr, "zolta: the %s backend cannot run here: %s\n", name.c_str(), why.c_str());
            std::exit(1);
        }
        return b;
    }
    bool terminal = isatty(0) && isatty(1);
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool display = (x && *x) || (wayland && *wayland);
    std::string reasons;
    if (terminal) {
        if (auto b = CreateTerminalBackend(why)) return b;
        reasons += " (terminal: " + why;
    }
    if (display) {
        why.clear();
        if (auto b = CreateWindowBackend(why)) return b;
        reasons += (reasons.empty() ? " (window: " : "; window: ") + why;
    }
    if (!reasons.empty()) reasons += ")";
    std::fprintf(stderr, "zolta: no terminal or display to run on%s\n", reasons.c_str());
    std::exit(1);
}

bool AdapterFromName(const char* name, Adapter& adapter)
{
    std::string n = name;
    if (n == "vga") adapter = Adapter::Vga;
    else if (n == "ega") adapter = Adapter::Ega;
    else if (n == "cga") adapter = Adapter::Cga;
    else if (n == "mono") adapter = Adapter::Monochrome;
    else return false;
    return true;
}

std::uint8_t BiosDataByte(std::uint16_t offset)
{
    std::uint16_t equipment = EquipmentWord();
    std::uint32_t ticks = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(TimeOfDayMilliseconds()) * 1193180 / 65536) / 1000);
    std::uint16_t pageSize = static_cast<std::uint16_t>(ScreenColumns * 2 * M.Rows);
    std::uint16_t crtc = Monochrome() ? 0x3B4 : 0x3D4;
    switch (offset) {
    case 0x10: return static_cast<std::uint8_t>(equipment);
    case 0x11: return static_cast<std::uint8_t>(equipment >> 8);
    case 0x13: return 0x80;  // 640 KiB of conventional memory
    case 0x14: return 0x02;
    case 0x49: return VideoMode();
    case 0x4A: return ScreenColumns;
    case 0x4C: return static_cast<std::uint8_t>(pageSize);
    case 0x4D: return static_cast<std::uint8_t>(pageSize >> 8);
    case 0x50: return static_cast<std::uint8_t>(M.Cursor.Column - 1);
    case 0x51: return static_cast<std::uint8_t>(M.Cursor.Row - 1);
    case 0x60: return M.Cursor.EndLine;
    case 0x61: return M.Cursor.StartLine;
    case 0x63: return static_cast<std::uint8_t>(crtc);
    case 0x64: return static_cast<std::uint8_t>(crtc >> 8);
    case 0x6C: return static_cast<std::uint8_t>(ticks);
    case 0x6D: return static_cast<std::uint8_t>(ticks >> 8);
    case 0x6E: return static_cast<std::uint8_t>(ticks >> 16);
    case 0x6F: return static_cast<std::uint8_t>(ticks >> 24);
    case 0x84:
        return M.DisplayAdapter == Adapter::Vga || M.DisplayAdapter == Adapter::Ega
                   ? static_cast<std::uint8_t>(M.Rows - 1)
                   : 0;
    case 0x85: return M.DisplayAdapter == Adapter::Vga || M.DisplayAdapter == Adapter::Ega
                          ? static_cast<std::uint8_t>(CharacterHeight())
                          : 0;
    default: return 0;
    }
}

void VideoBios(Registers& r)
{
    bool vga = M.DisplayAdapter == Adapter::Vga;
    bool egaOrVga = vga || M.DisplayAdapter == Adapter::Ega;
    switch (r.AH) {
    case 0x00: {
        std::uint8_t mode = r.AL & 0x7F;
        if ((Monochrome() && mode == 7) || (!Monochrome() && (mode == 2 || mode == 3))) {
            SetTextMode(TextMode::Color80x25);
        }
        break;
    }
    case 0x01:
        M.Cursor.StartLine = r.CH;
        M.Cursor.EndLine = r.CL;
        break;
    case 0x02:
        if (r.BH == 0 && r.DL < ScreenColumns && r.DH < M.Rows) {
            M.Cursor.Column = static_cast<std::uint8_t>(r.DL + 1);
            M.Cursor.Row = static_cast<std::uint8_t>(r.DH + 1);
        }
        break;
    case 0x03:
        if (r.BH == 0) {
            r.DL = static_cast<std::uint8_t>(M.Cursor.Column - 1);
            r.DH = static_cast<std::uint8_t>(M.Cursor.Row - 1);
        } else {
            r.DL = r.DH = 0;
        }
        r.CH = M.Cursor.StartLine;
        r.CL = M.Cursor.EndLine;
        break;
    case 0x0F:
        r.AL = VideoMode();
        r.AH = ScreenColumns;
        r.BH = 0;
        break;
    case 0x12:
        if (r.BL == 0x10 && egaOrVga) {
            r.BH = Monochrome() ? 1 : 0;
            r.BL = 3;  // 256 KiB
            r.CH = 0;
            r.CL = 9;  // switches: enhanced colour display
        } else if (vga && r.BL >= 0x30 && r.BL <= 0x36) {
            r.AL = 0x12;
        }
        break;
    case 0x1A:
        if (vga && r.AL == 0) {
            r.AL = 0x1A;
            r.BL = 0x08;  // VGA with analogue colour display
            r.BH = 0;
        }
        break;
    case 0x1C:
        if (vga && r.AL <= 2) {
            if (r.AL == 0) r.SetBX(13);  // 64-byte blocks for the requested states
            r.AL = 0x1C;
        }
        break;
    default: break;
    }
}

}  // namespace

// --- machine internals ------------------------------------------------------------------------

namespace machine {

void Reset(Adapter adapter)
{
    ReleaseHeap();
    M = Machine{};
    ExitProcedures.clear();
    ErrorLength = 0;
    ErrorLine.clear();
    ClearEndingReport();
    Ending = false;
    RunningExitProcedures = false;
    SetAdapter(adapter);
    ClearFileFailures();
    CloseAllFiles();
}

std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend)
{
    std::swap(backend, CurrentBackendOwner);
    return backend;
}

void NoteProgramStart()
{
    M.StartAttribute = Visible()[CellOffset(M.Cursor.Column, M.Cursor.Row) + 1];
    M.LastPresentedFrame = ~std::uint64_t{0};
}

std::size_t KeyQueueLength()
{
    return M.Keys.size();
}

std::size_t KeyBytesRead()
{
    return M.KeysRead;
}

void SetInProcessRun(bool on)
{
    InRun = on;
}

bool InProcessRun()
{
    return InRun;
}

void FailProcess(const std::string& message)
{
    std::fprintf(stderr, "zolta: %s\n", message.c_str());
    if (BeginEnding()) RunExitProcedures();
    std::fflush(stdout);
    std::exit(124);
}

void RunExitProcedures()
{
    DiscardUnfinishedFiles();
    bool outer = !RunningExitProcedures;
    RunningExitProcedures = true;
    while (!ExitProcedures.empty()) {
        void (*procedure)() = ExitProcedures.back();
        ExitProcedures.pop_back();
        try {
            procedure();
        } catch (const ProgramEnded&) {
            // It ended the program again: the remaining procedures still run.
        }
    }
    if (outer) RunningExitProcedures = false;
}

ErrorPlace ErrorLocation(const SourcePlace& where)
{
    // A stable place per source file and line, written like a DOS segment:offset.
    std::string_view file = where.file_name();
    std::size_t slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::uint32_t hash = 2166136261u;
    for (char c : file) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
    std::uint16_t segment = static_cast<std::uint16_t>((hash >> 16) ^ hash);
    std::uint16_t offset = static_cast<std::uint16_t>(where.line());
    static constexpr char Hex[] = "0123456789ABCDEF";
    ErrorPlace place;
    for (int i = 0; i < 4; ++i) {
        place.Text[i] = Hex[(segment >> (12 - 4 * i)) & 15];
        place.Text[5 + i] = Hex[(offset >> (12 - 4 * i)) & 15];
    }
    place.Text[4] = ':';
    return place;
}

}  // namespace machine

// --- start and end ----------------------------------------------------------------------------

void StartPlatform()
{
    if (Started || InRun) return;
    Started = true;
    Adapter adapter = Adapter::Vga;
    if (const char* name = std::getenv("ZOLTA_ADAPTER"); name && *name) {
        if (!AdapterFromName(name, adapter)) {
            std::fprintf(stderr, "zolta: unknown ZOLTA_ADAPTER \"%s\" (vga, ega, cga or mono)\n", name);
            std::exit(1);
        }
    }
    machine::Reset(adapter);
    M.StartTimeOfDay = LocalTimeOfDayMilliseconds();
    machine::Install(ChooseBackend());
    InstallSignalHandlers();
    TheBackend()->Start();
    machine::NoteProgramStart();
}

void EndProgram(int exitCode)
{
    if (!BeginEnding()) EndAgain(exitCode);
    machine::RunExitProcedures();
    Finish(ShutdownReason::Normal, exitCode);
}

void RunError(int errorNumber, SourcePlace where)
{
    if (!BeginEnding()) EndAgain(errorNumber);
    machine::RunExitProcedures();
    // Nothing from here to the backend's shutdown allocates: memory may be exhausted.
    char number[12];
    std::size_t digits = 0;
    unsigned magnitude = errorNumber < 0 ? 0u - static_cast<unsigned>(errorNumber) : static_cast<unsigned>(errorNumber);
    do {
        number[sizeof number - 1 - digits++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (errorNumber < 0) number[sizeof number - 1 - digits++] = '-';
    ErrorLength = 0;
    auto put = [](std::string_view text) {
        std::size_t n = std::min(text.size(), sizeof ErrorText - ErrorLength);
        std::memcpy(ErrorText + ErrorLength, text.data(), n);
        ErrorLength += n;
    };
    put("Runtime error ");
    put(std::string_view(number + sizeof number - digits, digits));
    put(" at ");
    put(machine::ErrorLocation(where).View());
    put(".");
    WriteText(RunErrorLine());
    EndLine();
    Finish(ShutdownReason::RunTimeError, errorNumber);
}

void AddExitProcedure(void (*procedure)())
{
    if (procedure) ExitProcedures.push_back(procedure);
}

std::string_view RunErrorLine()
{
    return std::string_view(ErrorText, ErrorLength);
}

const std::string& RunErrorMessage()
{
    ErrorLine.assign(ErrorText, ErrorLength);
    return ErrorLine;
}

bool TerminationRequested()
{
    return PendingSignal != 0;
}

int TerminationDescriptor()
{
    return WakePipe[0];
}

Backend* CurrentBackend()
{
    return TheBackend();
}

void PushKeyBytes(const std::uint8_t* bytes, std::size_t count)
{
    M.Keys.insert(M.Keys.end(), bytes, bytes + count);
}

// --- display adapter and BIOS -----------------------------------------------------------------

void SetAdapter(Adapter adapter)
{
    M.DisplayAdapter = adapter;
    M.ColorMemory.fill(0);
    M.MonochromeMemory.fill(0);
    M.Rows = 25;
    M.Cursor = DefaultCursor();
    M.Attribute = 7;
    ClearVisible(7);
    M.StartAttribute = 7;
}

Adapter CurrentAdapter()
{
    return M.DisplayAdapter;
}

void SetTextMode(TextMode mode)
{
    M.Rows = mode == TextMode::Color80x50 ? 50 : 25;
    ClearVisible(7);
    M.Cursor = DefaultCursor();
    M.Attribute = static_cast<TextAttribute>(M.StartAttribute & 0x7F);
}

int ScreenRows()
{
    return M.Rows;
}

std::uint8_t VideoMode()
{
    return Monochrome() ? 7 : 3;
}

int CharacterHeight()
{
    if (M.Rows == 50) return 8;
    switch (M.DisplayAdapter) {
    case Adapter::Vga: return 16;
    case Adapter::Ega: return 14;
    case Adapter::Cga: return 8;
    case Adapter::Monochrome: return 14;
    }
    return 16;
}

bool CursorVisible()
{
    if (M.Cursor.StartLine & 0x20) return false;
    return (M.Cursor.StartLine & 0x1F) <= (M.Cursor.EndLine & 0x1F);
}

std::uint8_t* VideoMemory(std::uint16_t segment)
{
    if (segment == ColorSegment) return M.ColorMemory.data();
    if (segment == MonochromeSegment) return M.MonochromeMemory.data();
    return nullptr;
}

std::uint8_t* VisibleScreen()
{
    return Visible();
}

void ShowScreenImage(const std::uint8_t* image, std::size_t bytes)
{
    std::memcpy(Visible(), image, std::min(bytes, SegmentBytes));
}

void Intr(std::uint8_t interruptNumber, Registers& registers)
{
    if (interruptNumber == 0x10) {
        VideoBios(registers);
    } else if (interruptNumber == 0x11) {
        registers.SetAX(EquipmentWord());
    }
}

std::uint8_t PeekMemory(std::uint16_t segment, std::uint16_t offset)
{
    std::uint32_t linear = static_cast<std::uint32_t>(segment) * 16 + offset;
    if (linear >= 0x400 && linear < 0x500) return BiosDataByte(static_cast<std::uint16_t>(linear - 0x400));
    if (linear >= 0xB8000 && linear < 0xC0000) return M.ColorMemory[linear - 0xB8000];
    if (linear >= 0xB0000 && linear < 0xB8000) return M.MonochromeMemory[linear - 0xB0000];
    return 0;
}

std::uint8_t InPort(std::uint16_t port)
{
    CheckSignal();
    std::uint16_t status = Monochrome() ? 0x3BA : 0x3DA;
    if (port != status) return 0xFF;  // nothing answers there
    Backend* b = TheBackend();
    bool virtualClock = b ? b->Busy(1) : (++M.FallbackClock, true);
    std::uint64_t now = Now();
    std::uint8_t value = StatusRegister(now);
    bool retrace = value & 0x08;
    if (retrace) {
        if (!M.StatusBit3Seen) {
            // The program has seen a retrace begin: a frame wait.
            M.StatusBit3Seen = true;
            WaitUntilTime(now, false);
            Present(false);
        }
        return value;
    }
    if (M.StatusBit3Seen || now - M.LastPortRead > 100) M.ClearRunStart = now;
    M.StatusBit3Seen = false;
    M.LastPortRead = now;
    if (!virtualClock && now - M.ClearRunStart > 1000) {
        // Polling for the retrace on a real clock: sleep until shortly before it rather than
        // spin through the frame, then poll the last stretch.
        std::uint64_t next = FrameStart(FrameOf(now) + 1);
        if (next > now + 400) {
            WaitUntilTime(next - 300, false);
            M.LastPortRead = Now();
        }
    }
    return value;
}

void DisableInterrupts() {}
void EnableInterrupts() {}

void WaitVerticalRetrace()
{
    CheckSignal();
    std::uint64_t next = FrameStart(FrameOf(Now()) + 1);
    WaitUntilTime(next, false);
    CheckSignal();
    // Port reads right after this see the retrace that has just begun, not a new one.
    M.StatusBit3Seen = true;
    Present(false);
}

CursorState Cursor()
{
    return M.Cursor;
}

// --- console ----------------------------------------------------------------------------------

void ClearScreen()
{
    ClearVisible(M.Attribute);
    M.Cursor.Column = 1;
    M.Cursor.Row = 1;
}

void PlaceCursor(int column, int row)
{
    if (column < 1 || column > ScreenColumns || row < 1 || row > M.Rows) return;
    M.Cursor.Column = static_cast<std::uint8_t>(column);
    M.Cursor.Row = static_cast<std::uint8_t>(row);
}

std::uint8_t ConsoleColumn()
{
    return M.Cursor.Column;
}

std::uint8_t ConsoleRow()
{
    return M.Cursor.Row;
}

void SetForeground(std::uint8_t colour)
{
    M.Attribute = static_cast<TextAttribute>((M.Attribute & 0xF0) | (colour & 0x0F));
}

void SetBackground(std::uint8_t colour)
{
    M.Attribute = static_cast<TextAttribute>((M.Attribute & 0x8F) | ((colour & 0x07) << 4));
}

void SetBlink(bool on)
{
    M.Attribute = static_cast<TextAttribute>((M.Attribute & 0x7F) | (on ? 0x80 : 0));
}

TextAttribute ConsoleAttribute()
{
    return M.Attribute;
}

void SetConsoleAttribute(TextAttribute attribute)
{
    M.Attribute = attribute;
}

void WriteChar(std::uint8_t ch)
{
    switch (ch) {
    case 7:
        if (Backend* b = TheBackend()) b->Beep();
        return;
    case 8:
        if (M.Cursor.Column > 1) --M.Cursor.Column;
        return;
    case 10: LineFeed(); return;
    case 13: M.Cursor.Column = 1; return;
    default: break;
    }
    std::uint8_t* cell = Visible() + CellOffset(M.Cursor.Column, M.Cursor.Row);
    cell[0] = ch;
    cell[1] = M.Attribute;
    if (M.Cursor.Column < ScreenColumns) {
        ++M.Cursor.Column;
    } else {
        M.Cursor.Column = 1;
        LineFeed();
    }
}

void WriteText(std::string_view text)
{
    for (char c : text) WriteChar(static_cast<std::uint8_t>(c));
}

void EndLine()
{
    WriteChar(13);
    WriteChar(10);
}

// --- keyboard ---------------------------------------------------------------------------------

bool KeyPressed()
{
    CheckSignal();
    if (Backend* b = TheBackend()) {
        b->Busy(10);
        b->PollInput();
    } else {
        M.FallbackClock += 10;
    }
    Present(false);
    M.PolledEmpty = M.Keys.empty();
    return !M.PolledEmpty;
}

std::uint8_t ReadKey()
{
    CheckSignal();
    if (Backend* b = TheBackend()) b->PollInput();
    Present(false);
    if (M.Keys.empty()) {
        if (!TheBackend()) machine::FailProcess("the program waits for a key and there is no keyboard");
        Wait(~std::uint64_t{0}, true);
    }
    std::uint8_t key = M.Keys.front();
    M.Keys.pop_front();
    ++M.KeysRead;
    return key;
}

// --- time -------------------------------------------------------------------------------------

namespace {

// A cheap fingerprint of what the display shows, to tell an idle polling loop from an animation.
std::uint64_t ScreenSum()
{
    const std::uint8_t* cells = Visible();
    std::size_t bytes = static_cast<std::size_t>(ScreenRows()) * ScreenColumns * 2;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, cells + i, 8);
        sum = (sum ^ word) * 0x100000001B3ULL;
    }
    CursorState c = Cursor();
    return sum ^ (static_cast<std::uint64_t>(c.Column) << 8 | c.Row | static_cast<std::uint64_t>(c.StartLine) << 16);
}

// A program that does nothing but poll the keyboard and wait a millisecond, with the screen
// unchanged for a while, is idle. On a real clock its short waits then last to the next display
// frame, ending at once on a key: the same picture and the same key response, at some 70
// wake-ups a second instead of 1000. Virtual clocks keep exact waits.
bool IdlePolling(unsigned milliseconds)
{
    constexpr unsigned IdleWaitsBeforeStretching = 50;
    bool candidate = milliseconds <= 2 && M.PolledEmpty;
    M.PolledEmpty = false;
    Backend* b = TheBackend();
    if (!candidate || !b || b->Busy(0)) {
        M.IdleWaits = 0;
        return false;
    }
    std::uint64_t sum = ScreenSum();
    if (sum != M.IdleScreenSum) {
        M.IdleScreenSum = sum;
        M.IdleWaits = 0;
        return false;
    }
    return ++M.IdleWaits > IdleWaitsBeforeStretching;
}

}  // namespace

void Delay(unsigned milliseconds)
{
    CheckSignal();
    Present(false);
    std::uint64_t deadline = Now() + static_cast<std::uint64_t>(milliseconds) * 1000;
    if (IdlePolling(milliseconds)) {
        Wait(std::max(deadline, FrameStart(FrameOf(Now()) + 1)), true);
        return;
    }
    Wait(deadline, false);
}

std::uint32_t TimeOfDayMilliseconds()
{
    return static_cast<std::uint32_t>((M.StartTimeOfDay + Now() / 1000) % 86'400'000);
}

std::uint64_t ClockMicroseconds()
{
    return Now();
}

std::uint64_t FrameNumber()
{
    return FrameOf(Now());
}

// --- random numbers (PCG32) -------------------------------------------------------------------

namespace {

std::uint32_t NextRandom()
{
    std::uint64_t old = M.RandomState;
    M.RandomState = old * 6364136223846793005ULL + 1442695040888963407ULL;
    std::uint32_t xorshifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    std::uint32_t rot = static_cast<std::uint32_t>(old >> 59);
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

}  // namespace

void Randomize()
{
    SeedRandom(TimeOfDayMilliseconds());
}

void SeedRandom(std::uint32_t seed)
{
    M.RandomState = 0;
    NextRandom();
    M.RandomState += seed;
    NextRandom();
}

std::uint32_t Random(std::uint32_t n)
{
    if (n == 0) return 0;
    // Rejects the few values that would favour the low results.
    std::uint32_t threshold = static_cast<std::uint32_t>(-n) % n;
    for (;;) {
        std::uint32_t r = NextRandom();
        if (r >= threshold) return r % n;
    }
}

// --- heap -------------------------------------------------------------------------------------

namespace {

// Every live block is linked behind a small header, so that a reset gives back what a program
// still held at its end (as DOS does when a program ends).
struct alignas(16) BlockHeader {
    BlockHeader* Prev;
    BlockHeader* Next;
};
BlockHeader* LiveBlocks = nullptr;

// Small blocks (an escape sequence allocates one per parameter character) are kept for reuse
// in one list per 16-byte size class: malloc and free cost as much as the rest of the display.
// Under AddressSanitizer they go straight back, so a use after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define ZOLTA_HEAP_REUSE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLTA_HEAP_REUSE 0
#endif
#endif
#ifndef ZOLTA_HEAP_REUSE
#define ZOLTA_HEAP_REUSE 1
#endif

constexpr std::size_t SizeClassBytes = 16;
constexpr std::size_t SizeClasses = 4;  // blocks up to 64 bytes
BlockHeader* FreeBlocks[SizeClasses + 1] = {};

std::size_t SizeClassOf(std::size_t bytes)
{
    if (!ZOLTA_HEAP_REUSE || bytes == 0 || bytes > SizeClasses * SizeClassBytes) return 0;
    return (bytes + SizeClassBytes - 1) / SizeClassBytes;
}

// 203 unless one more block of bytes fits under the heap limit; one place for both ways of
// allocating, so the stop reads the same whichever way the block was counted.
void CheckHeapRoom(std::size_t bytes)
{
    if (M.HeapLimit != 0 && (bytes > M.HeapLimit || M.HeapInUse > M.HeapLimit - bytes)) RunError(203);
}

}  // namespace

void* HeapAllocate(std::size_t bytes)
{
    CheckHeapRoom(bytes);
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) RunError(203);
    std::size_t sizeClass = SizeClassOf(bytes);
    BlockHeader* header = nullptr;
    if (sizeClass && FreeBlocks[sizeClass]) {
        header = FreeBlocks[sizeClass];
        FreeBlocks[sizeClass] = header->Next;
    } else {
        std::size_t size = sizeClass ? sizeClass * SizeClassBytes : bytes;
        header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (!header) RunError(203);
    }
    header->Prev = nullptr;
    header->Next = LiveBlocks;
    if (LiveBlocks) LiveBlocks->Prev = header;
    LiveBlocks = header;
    M.HeapInUse += bytes;
    ++M.HeapLive;
    return header + 1;
}

void HeapRelease(void* block, std::size_t bytes)
{
    if (!block) return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    if (header->Prev) header->Prev->Next = header->Next;
    else LiveBlocks = header->Next;
    if (header->Next) header->Next->Prev = header->Prev;
    if (std::size_t sizeClass = SizeClassOf(bytes)) {
        header->Next = FreeBlocks[sizeClass];
        FreeBlocks[sizeClass] = header;
    } else {
        std::free(header);
    }
    M.HeapInUse -= std::min(bytes, M.HeapInUse);
    if (M.HeapLive) --M.HeapLive;
}

void HeapCharge(std::size_t bytes)
{
    CheckHeapRoom(bytes);
    M.HeapInUse += bytes;
    ++M.HeapLive;
}

void HeapDischarge(std::size_t bytes, std::size_t count)
{
    // As count releases of one block each, every one stopping at zero.
    std::size_t total;
    if (__builtin_mul_overflow(count, bytes, &total) || total > M.HeapInUse) total = M.HeapInUse;
    M.HeapInUse -= total;
    M.HeapLive -= std::min(count, M.HeapLive);
}

namespace machine {

void ReleaseHeap()
{
    while (LiveBlocks) {
        BlockHeader* next = LiveBlocks->Next;
        std::free(LiveBlocks);
        LiveBlocks = next;
    }
    for (BlockHeader*& list : FreeBlocks) {
        while (list) {
            BlockHeader* next = list->Next;
            std::free(list);
            list = next;
        }
    }
}

}  // namespace machine

void SetHeapLimit(std::size_t bytes)
{
    M.HeapLimit = bytes;
}

std::size_t HeapLiveAllocations()
{
    return M.HeapLive;
}

std::size_t HeapBytesInUse()
{
    return M.HeapInUse;
}

namespace machine {

void SetStartTimeOfDay(std::uint32_t milliseconds)
{
    M.StartTimeOfDay = milliseconds % 86'400'000;
}

}  // namespace machine

namespace {

// The machine is in its start state before anything else runs.
[[maybe_unused]] const bool MachineReady = (SetAdapter(Adapter::Vga), true);

}  // namespace
