// The headless backend: virtual time, scripted keys, recorded frames. In a test it runs inside
// RunHeadless; as a process (ZOLTA_BACKEND=headless) it takes its keys from ZOLTA_KEYS.
#include "platform/headless/headless.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/keys.h"
#include "platform/backend/tables.h"
#include "platform/display/utf8.h"
#include "platform/display/write_all.h"
#include "platform/dos/open_files.h"
#include "platform/headless/testing.h"
#include "platform/pc/clock.h"
#include "platform/pc/ending.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"
#include "platform/pc/mouse.h"

using backend::Backend;
using backend::Cp437ToUnicode;
using backend::CurrentBackend;
using backend::DosBytesForKey;
using backend::HostKey;
using backend::KeyModifiers;
using backend::PushKeyBytes;
using backend::PushMouseEvent;
using backend::RunErrorLine;
using backend::RunErrorMessage;
using backend::ShutdownReason;

namespace headless {

namespace {

RecordedFrame Snapshot(std::uint64_t time)
{
    RecordedFrame f;
    f.Rows = ScreenRows();
    const std::uint8_t* screen = VisibleScreen();
    f.Screen.assign(screen, screen + static_cast<std::size_t>(ScreenColumns) * f.Rows * 2);
    f.Cursor = Cursor();
    f.VideoMode = VideoMode();
    f.ConsoleAttribute = ConsoleAttribute();
    f.BlinkEnabled = BlinkEnabled();
    for (std::size_t i = 0; i < f.Colours.size(); ++i) f.Colours[i] = TextColour(static_cast<int>(i));
    f.OwnFont = UserFontLoaded();
    f.FontHeight = CharacterHeight();
    f.TimeMicroseconds = time;
    f.KeysRead = machine::KeyBytesRead();
    f.DisplayFrame = FrameNumber();
    return f;
}

std::string Milliseconds(std::uint64_t microseconds) { return std::to_string(microseconds / 1000) + " ms"; }

class HeadlessBackend : public Backend {
public:
    HeadlessBackend(HeadlessOptions options, bool inProcess) : Options(std::move(options)), InProcess(inProcess) {}

    const char* Name() const override { return "headless"; }

    void Start() override
    {
        if (!Options.StartScreen.empty()) {
            std::memcpy(VisibleScreen(), Options.StartScreen.data(),
                        std::min<std::size_t>(Options.StartScreen.size(), ScreenImage::Size));
        }
        PlaceCursor(Options.StartColumn, Options.StartRow);
        TypeTimedKeys();
    }

    std::uint64_t NowMicroseconds() override { return Clock; }

    void WaitUntil(std::uint64_t deadline, bool wakeOnKey) override
    {
        if (deadline < Clock) deadline = Clock;
        // A user types the next key when the program waits for one; a mouse report waits as
        // well until the program has taken the last one.
        if (machine::KeyQueueLength() == 0 && NextIsUntimed() &&
            (machine::MouseQueueLength() == 0 || !Options.Keys[Next].Mouse)) {
            TypeKeystroke();
            if (wakeOnKey) return;
        }
        if (wakeOnKey) {
            if (machine::KeyQueueLength() != 0) return;
            if (Next < Options.Keys.size()) {
                // The next key is timed (an untimed one was typed above).
                std::uint64_t at =
                    std::max<std::uint64_t>(Clock, static_cast<std::uint64_t>(Options.Keys[Next].AtMicroseconds));
                AdvanceTo(std::min(at, deadline));
                return;
            }
            if (deadline == ~std::uint64_t{0}) {
                Fail("the key script is used up and the program waits for a key (" +
                     std::to_string(machine::KeyBytesRead()) + " key bytes read, at " + Milliseconds(Clock) +
                     " of virtual time)");
            }
        }
        AdvanceTo(deadline);
    }

    void PollInput() override {}

    bool Busy(std::uint64_t microseconds) override
    {
        AdvanceTo(Clock + microseconds);
        return true;
    }

    void Present() override
    {
        if (Options.RecordFrames) Frames.push_back(Snapshot(Clock));
    }

    void Beep() override { ++Beeps; }

    void Shutdown(ShutdownReason reason, int) override
    {
        if (InProcess) return;
        // One fixed buffer: after run-time error 203 nothing can be allocated.
        static char Out[50 * (ScreenColumns * display::MaxUtf8Bytes + 1) + 80];
        std::size_t used = 0;
        const char* dump = std::getenv("ZOLTA_HEADLESS_DUMP");
        if (dump && std::strcmp(dump, "1") == 0) {
            const std::uint8_t* screen = VisibleScreen();
            for (int row = 1; row <= ScreenRows(); ++row) {
                int last = 0;
                for (int column = 1; column <= ScreenColumns; ++column) {
                    std::uint8_t c = screen[CellOffset(column, row)];
                    if (c != ' ' && c != 0) last = column;
                }
                for (int column = 1; column <= last; ++column)
                    used += display::EncodeUtf8(Cp437ToUnicode[screen[CellOffset(column, row)]], Out + used);
                Out[used++] = '\n';
            }
        }
        std::string_view error = RunErrorLine();
        if (reason == ShutdownReason::RunTimeError && !error.empty()) {
            std::size_t n = std::min(error.size(), sizeof Out - 1 - used);
            std::memcpy(Out + used, error.data(), n);
            used += n;
            Out[used++] = '\n';
        }
        display::WriteAll(1, Out, used);
    }

    HeadlessOptions Options;
    bool InProcess;
    std::uint64_t Clock = 0;
    std::size_t Next = 0;  // next script byte to type
    std::vector<RecordedFrame> Frames;
    std::size_t Beeps = 0;

private:
    bool NextIsUntimed() const { return Next < Options.Keys.size() && Options.Keys[Next].AtMicroseconds < 0; }

    // One keystroke: a 0 or 224 prefix goes with the byte after it. A mouse report goes with
    // those marked to come with it.
    void TypeKeystroke()
    {
        if (Options.Keys[Next].Mouse) {
            PushMouseEvent(Options.Keys[Next++].Event);
            while (Next < Options.Keys.size() && Options.Keys[Next].Mouse && Options.Keys[Next].WithPrevious)
                PushMouseEvent(Options.Keys[Next++].Event);
            return;
        }
        std::uint8_t bytes[2];
        std::size_t n = 0;
        bytes[n++] = Options.Keys[Next++].Byte;
        if ((bytes[0] == 0 || bytes[0] == 224) && Next < Options.Keys.size()) bytes[n++] = Options.Keys[Next++].Byte;
        PushKeyBytes(bytes, n);
    }

    void TypeTimedKeys()
    {
        while (Next < Options.Keys.size() && Options.Keys[Next].AtMicroseconds >= 0 &&
               static_cast<std::uint64_t>(Options.Keys[Next].AtMicroseconds) <= Clock) {
            TypeKeystroke();
        }
    }

    void AdvanceTo(std::uint64_t time)
    {
        if (time > Options.TimeLimitMicroseconds) {
            Clock = std::max(Clock, Options.TimeLimitMicroseconds);
            TypeTimedKeys();
            std::string left = Next < Options.Keys.size()
                                   ? std::to_string(Options.Keys.size() - Next) + " script bytes not yet typed"
                                   : "key script used up";
            Fail("the time limit of " + Milliseconds(Options.TimeLimitMicroseconds) + " of virtual time has passed (" +
                 left + ", " + std::to_string(machine::KeyBytesRead()) + " key bytes read)");
        }
        if (time > Clock) Clock = time;
        TypeTimedKeys();
    }

    [[noreturn]] void Fail(const std::string& message)
    {
        if (InProcess) throw HeadlessRunFailed{message};
        machine::FailProcess("headless run failed: " + message);
    }
};

struct NamedKey {
    const char* Name;
    HostKey Key;
    KeyModifiers Modifiers;
};

const NamedKey NamedKeys[] = {
    {"Up", HostKey::Up, {}},
    {"Down", HostKey::Down, {}},
    {"Left", HostKey::Left, {}},
    {"Right", HostKey::Right, {}},
    {"Home", HostKey::Home, {}},
    {"End", HostKey::End, {}},
    {"PgUp", HostKey::PageUp, {}},
    {"PgDn", HostKey::PageDown, {}},
    {"Ins", HostKey::Insert, {}},
    {"Del", HostKey::Delete, {}},
    {"F1", HostKey::F1, {}},
    {"F2", HostKey::F2, {}},
    {"F3", HostKey::F3, {}},
    {"F4", HostKey::F4, {}},
    {"F5", HostKey::F5, {}},
    {"F6", HostKey::F6, {}},
    {"F7", HostKey::F7, {}},
    {"F8", HostKey::F8, {}},
    {"F9", HostKey::F9, {}},
    {"F10", HostKey::F10, {}},
    {"F11", HostKey::F11, {}},
    {"F12", HostKey::F12, {}},
    {"CtrlLeft", HostKey::Left, {false, true, false}},
    {"CtrlRight", HostKey::Right, {false, true, false}},
    {"ShiftTab", HostKey::Tab, {true, false, false}},
    {"Enter", HostKey::Enter, {}},
    {"Esc", HostKey::Escape, {}},
    {"Tab", HostKey::Tab, {}},
    {"Backspace", HostKey::Backspace, {}},
};

// The latest virtual time a key script can name.
constexpr std::int64_t MaxScriptMicroseconds = std::numeric_limits<std::int64_t>::max();

struct NamedMouseAction {
    const char* Name;
    MouseAction Action;
    MouseButton Button;
};

const NamedMouseAction NamedMouseActions[] = {
    {"Click", MouseAction::Press, MouseButton::Left},         {"Press", MouseAction::Press, MouseButton::Left},
    {"Release", MouseAction::Release, MouseButton::Left},     {"WheelUp", MouseAction::WheelUp, MouseButton::None},
    {"WheelDown", MouseAction::WheelDown, MouseButton::None},
};

// "C,R", "C" or nothing after a mouse action's name: the cell, 1 for what is left out.
bool ReadMouseCell(std::string_view text, MouseEvent& event)
{
    if (text.empty()) return true;
    if (text.front() != ' ') return false;
    text.remove_prefix(1);
    const std::size_t comma = text.find(',');
    auto number = [](std::string_view digits, std::uint16_t& value) {
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return error == std::errc() && end == digits.data() + digits.size() && value >= 1;
    };
    if (comma == std::string_view::npos) return number(text, event.Column);
    return number(text.substr(0, comma), event.Column) && number(text.substr(comma + 1), event.Row);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string RecordedFrame::Text(int row, int first, int last) const
{
    std::string out;
    if (row < 1 || row > Rows) return out;
    first = std::max(first, 1);
    last = std::min(last, ScreenColumns);
    for (int column = first; column <= last; ++column) out += static_cast<char>(CharAt(column, row));
    return out;
}

const RecordedFrame* HeadlessResult::FrameAtTime(std::uint64_t microseconds) const
{
    for (const RecordedFrame& f : Frames)
        if (f.TimeMicroseconds >= microseconds) return &f;
    return nullptr;
}

const RecordedFrame* HeadlessResult::FrameAfterKeys(std::size_t keysRead) const
{
    for (const RecordedFrame& f : Frames)
        if (f.KeysRead >= keysRead) return &f;
    return nullptr;
}

std::vector<ScriptedKey> ParseKeyScript(const std::string& script)
{
    std::vector<ScriptedKey> keys;
    std::int64_t at = -1;    // time of the keys that follow; -1 until a {Wait}
    std::int64_t point = 0;  // the previous timed point
    auto add = [&](std::uint8_t byte) { keys.push_back({byte, at}); };
    for (std::size_t i = 0; i < script.size(); ++i) {
        char c = script[i];
        if (c == '\\' && i + 1 < script.size()) {
            char e = script[++i];
            switch (e) {
            case 'e': add(27); break;
            case 'r': add(13); break;
            case 'n': add(10); break;
            case 't': add(9); break;
            case 'b': add(8); break;
            case '\\': add('\\'); break;
            case '{': add('{'); break;
            case 'x': {
                int hi = i + 1 < script.size() ? HexDigit(script[i + 1]) : -1;
                int lo = i + 2 < script.size() ? HexDigit(script[i + 2]) : -1;
                if (hi < 0 || lo < 0) throw std::invalid_argument("key script: \\x needs two hex digits");
                add(static_cast<std::uint8_t>(hi * 16 + lo));
                i += 2;
                break;
            }
            default: throw std::invalid_argument(std::string("key script: unknown escape \\") + e);
            }
            continue;
        }
        if (c == '{') {
            std::size_t close = script.find('}', i);
            if (close == std::string::npos) throw std::invalid_argument("key script: \"{\" without \"}\"");
            std::string name = script.substr(i + 1, close - i - 1);
            i = close;
            if (name.rfind("Wait ", 0) == 0) {
                // Decimal digits only; the timed point they lead to must still fit its microseconds.
                const char* first = name.data() + 5;
                const char* last = name.data() + name.size();
                std::uint64_t ms = 0;
                auto [end, error] = std::from_chars(first, last, ms);
                if (error == std::errc::invalid_argument || end != last)
                    throw std::invalid_argument("key script: bad {" + name + "}: the wait is a number of milliseconds");
                const std::uint64_t room = static_cast<std::uint64_t>(MaxScriptMicroseconds - point) / 1000;
                if (error == std::errc::result_out_of_range || ms > room)
                    throw std::invalid_argument("key script: {" + name + "} is out of range: the waits of a script " +
                                                "add up to at most " + std::to_string(MaxScriptMicroseconds / 1000) +
                                                " ms");
                point += static_cast<std::int64_t>(ms) * 1000;
                at = point;
                continue;
            }
            bool found = false;
            for (const NamedMouseAction& m : NamedMouseActions) {
                const std::string_view word = m.Name;
                if (name.compare(0, word.size(), word) != 0 || (name.size() > word.size() && name[word.size()] != ' '))
                    continue;
                ScriptedKey report{0, at};
                report.Mouse = true;
                report.Event.Action = m.Action;
                report.Event.Button = m.Button;
                if (!ReadMouseCell(std::string_view(name).substr(word.size()), report.Event))
                    throw std::invalid_argument("key script: bad {" + name + "}: the cell is COLUMN,ROW");
                keys.push_back(report);
                if (word == "Click") {
                    report.Event.Action = MouseAction::Release;
                    report.WithPrevious = true;
                    keys.push_back(report);
                }
                found = true;
                break;
            }
            for (const NamedKey& k : NamedKeys) {
                if (found) break;
                if (name == k.Name) {
                    std::uint8_t out[2];
                    int n = DosBytesForKey(k.Key, k.Modifiers, out);
                    for (int b = 0; b < n; ++b) add(out[b]);
                    found = true;
                    break;
                }
            }
            if (!found) throw std::invalid_argument("key script: unknown key {" + name + "}");
            continue;
        }
        add(static_cast<std::uint8_t>(c));
    }
    return keys;
}

std::unique_ptr<Backend> CreateHeadlessBackend(std::string& why)
{
    HeadlessOptions options;
    options.RecordFrames = false;
    options.DisplayAdapter = CurrentAdapter();
    try {
        if (const char* keys = std::getenv("ZOLTA_KEYS")) options.Keys = ParseKeyScript(keys);
    } catch (const std::invalid_argument& e) {
        why = std::string("ZOLTA_KEYS: ") + e.what();
        return nullptr;
    }
    if (const char* limit = std::getenv("ZOLTA_HEADLESS_TIME_LIMIT"); limit && *limit) {
        char* end = nullptr;
        double seconds = std::strtod(limit, &end);
        // Also refuses NaN, and limits whose microseconds would not fit the clock (2^63 at most).
        const double microseconds = seconds * 1e6;
        if (*end != '\0' || !(seconds > 0) || !(microseconds <= 9223372036854775808.0)) {
            why = "ZOLTA_HEADLESS_TIME_LIMIT must be a positive number of seconds, at most 9223372036854";
            return nullptr;
        }
        options.TimeLimitMicroseconds = static_cast<std::uint64_t>(microseconds);
    }
    return std::make_unique<HeadlessBackend>(std::move(options), false);
}

namespace {

// Starts the body on a machine just reset, with the backend installed and rewound, and collects
// how it ended.
HeadlessResult RunBody(HeadlessBackend* backend, const std::function<void()>& body)
{
    HeadlessResult result;
    backend->Start();
    machine::NoteProgramStart();
    auto fail = [&](const HeadlessRunFailed& f) {
        result.Failed = true;
        result.FailureMessage = f.Message;
        try {
            machine::RunExitProcedures();
        } catch (const ProgramEnded&) {
        } catch (const HeadlessRunFailed&) {
        }
    };
    try {
        body();
        // Returning from the body ends the program as the end of main would.
        try {
            EndProgram(0);
        } catch (const ProgramEnded&) {
        }
    } catch (const ProgramEnded& e) {
        result.Ended = true;
        result.ExitCode = e.ExitCode;
    } catch (const HeadlessRunFailed& f) {
        fail(f);
    }
    result.ErrorOutput = RunErrorMessage();
    result.Final = Snapshot(backend->Clock);
    result.Frames = std::move(backend->Frames);
    result.KeysRead = machine::KeyBytesRead();
    result.EndTimeMicroseconds = backend->Clock;
    result.Beeps = backend->Beeps;
    return result;
}

// The backend that RunHeadlessAgain leaves installed (owned by the machine while installed).
HeadlessBackend* LastingBackend = nullptr;

// The run control of a run in process: the program's end, and an ending during another, go
// back to RunBody.
void EndRunHere(ShutdownReason, int exitCode) { throw ProgramEnded{exitCode}; }

void EndDuringEndingHere(int exitCode) { throw ProgramEnded{exitCode}; }

constexpr RunControl InProcessRun{EndRunHere, EndDuringEndingHere};

// A fresh machine for a run: the options' adapter and time of day, no file open, no file
// failure armed.
void ResetForRun(const HeadlessOptions& options)
{
    machine::Reset(options.DisplayAdapter);
    ClearFileFailures();
    dos::CloseAllFiles();
    machine::SetStartTimeOfDay(options.StartTimeOfDayMilliseconds);
}

}  // namespace

HeadlessResult RunHeadless(const HeadlessOptions& options, const std::function<void()>& body)
{
    ResetForRun(options);
    auto owned = std::make_unique<HeadlessBackend>(options, true);
    HeadlessBackend* backend = owned.get();
    std::unique_ptr<Backend> previous = machine::Install(std::move(owned));
    RunControl previousControl = CurrentRunControl();
    SetRunControl(InProcessRun);

    // Whatever happens, the process gets its previous backend and run control back.
    struct Restore {
        std::unique_ptr<Backend>& Previous;
        RunControl PreviousControl;
        ~Restore()
        {
            SetRunControl(PreviousControl);
            machine::Install(std::move(Previous));
            dos::CloseAllFiles();
        }
    } restore{previous, previousControl};

    return RunBody(backend, body);
}

HeadlessResult RunHeadlessAgain(const HeadlessOptions& options, const std::function<void()>& body)
{
    if (!LastingBackend || CurrentBackend() != LastingBackend) {
        auto owned = std::make_unique<HeadlessBackend>(options, true);
        LastingBackend = owned.get();
        machine::Install(std::move(owned));
    }
    HeadlessBackend* backend = LastingBackend;
    ResetForRun(options);
    // Copied into the storage of the previous run's options.
    backend->Options = options;
    backend->Clock = 0;
    backend->Next = 0;
    backend->Frames.clear();
    backend->Beeps = 0;
    RunControl previousControl = CurrentRunControl();
    SetRunControl(InProcessRun);

    struct Restore {
        RunControl PreviousControl;
        ~Restore()
        {
            SetRunControl(PreviousControl);
            dos::CloseAllFiles();
        }
    } restore{previousControl};

    return RunBody(backend, body);
}

}  // namespace headless
