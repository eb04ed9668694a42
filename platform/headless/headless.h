// The headless backend: a key script, a virtual clock and a record of every presented frame, so
// tests drive the machine without a terminal and a 3-second animation takes milliseconds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
#include "platform/pc/run_control.h"

namespace headless {

// One scripted byte. A 0 (or 224) prefix and the scan code after it are one keystroke and are
// typed together.
struct ScriptedKey {
    ScriptedKey() = default;
    ScriptedKey(std::uint8_t byte, std::int64_t atMicroseconds = -1) : Byte(byte), AtMicroseconds(atMicroseconds) {}

    std::uint8_t Byte = 0;
    // Virtual time (microseconds since start) at which the key is typed. A key without a time
    // is typed when the program next waits with no key queued: in a ReadKey on an empty queue,
    // or in a Delay or frame wait; one keystroke per wait, as a user typing at the program.
    std::int64_t AtMicroseconds = -1;
    // A mouse report instead of a byte (typed as keys are, into the mouse queue); one marked
    // WithPrevious comes in the same wait as the report before it (a click's release).
    bool Mouse = false;
    bool WithPrevious = false;
    MouseEvent Event;
};

struct HeadlessOptions {
    std::vector<ScriptedKey> Keys;
    Adapter DisplayAdapter = Adapter::Vga;
    // A run whose script is used up fails once it blocks on a key read, or once this much
    // virtual time has passed, so no test hangs.
    std::uint64_t TimeLimitMicroseconds = 60'000'000;
    bool RecordFrames = true;
    // The cursor position at program start (as a terminal would report it).
    std::uint8_t StartColumn = 1, StartRow = 1;
    // What the screen holds at program start (80x25, character then attribute); empty: every
    // cell a space in attribute 7. The attribute under the start cursor is then the one a mode
    // switch gives the console.
    std::vector<std::uint8_t> StartScreen;
    // The time of day at program start, in milliseconds since midnight (Randomize seeds from it).
    std::uint32_t StartTimeOfDayMilliseconds = 12u * 3600u * 1000u;
};

struct RecordedFrame {
    std::vector<std::uint8_t> Screen;  // 80 x Rows cells, character then attribute
    int Rows = 25;
    CursorState Cursor;
    std::uint8_t VideoMode = 3;
    TextAttribute ConsoleAttribute = 7;
    bool BlinkEnabled = true;            // else attribute bit 7 selects a bright background
    std::array<DacEntry, 16> Colours{};  // the sixteen text colours (palette registers and DAC)
    bool OwnFont = false;                // a program's glyphs in the character generator
    int FontHeight = 16;                 // the character height
    std::uint64_t TimeMicroseconds = 0;
    std::size_t KeysRead = 0;        // key bytes the program had read when the frame was presented
    std::uint64_t DisplayFrame = 0;  // FrameNumber() when it was presented

    std::uint8_t CharAt(int column, int row) const { return Screen[CellOffset(column, row)]; }
    TextAttribute AttributeAt(int column, int row) const { return Screen[CellOffset(column, row) + 1]; }
    // The characters of a row (1-based columns first..last) as a string.
    std::string Text(int row, int first = 1, int last = 80) const;
};

// Key scripts from text: every byte as itself; "\e" is ESC, "\r" Enter, "\t" Tab, "\b"
// Backspace; "{Up}", "{Down}", "{Left}", "{Right}", "{Home}", "{End}", "{PgUp}", "{PgDn}",
// "{Ins}", "{Del}", "{F1}".."{F12}", "{CtrlLeft}", "{CtrlRight}", "{ShiftTab}" the DOS pairs;
// the mouse at a cell: "{Click C,R}" (the left button pressed and released), "{Press C,R}",
// "{Release C,R}", "{WheelUp C,R}", "{WheelDown C,R}" (",R" or " C,R" may be left out: 1);
// "{Wait 250}" makes the following keys wait until 250 ms of virtual time after the previous
// timed point (decimal digits only; all the waits of a script add up to at most 2^63 - 1
// microseconds). Anything else in braces, or a malformed or out-of-range wait, throws
// std::invalid_argument naming it. Used by ZOLTA_KEYS too.
std::vector<ScriptedKey> ParseKeyScript(const std::string& script);

// Why a headless run ended: the program ended (EndProgram or the run-time error stop: ProgramEnded
// of the run control), or the run failed (script used up while the program waits for a key, or
// the time limit passed).
struct HeadlessRunFailed {
    std::string Message;
};

struct HeadlessResult {
    bool Ended = false;   // the program body called EndProgram or RunError
    int ExitCode = 0;     // valid when Ended
    bool Failed = false;  // script used up or time limit
    std::string FailureMessage;
    std::string ErrorOutput;  // what the run-time error stop printed (its line, no line end), if anything
    std::size_t Beeps = 0;    // bells rung through the console
    std::vector<RecordedFrame> Frames;
    RecordedFrame Final;  // the machine's state when the body returned or ended
    std::size_t KeysRead = 0;
    std::uint64_t EndTimeMicroseconds = 0;

    // The first frame presented at or after a virtual time / after the program had read n keys;
    // nullptr if there is none.
    const RecordedFrame* FrameAtTime(std::uint64_t microseconds) const;
    const RecordedFrame* FrameAfterKeys(std::size_t keysRead) const;
};

// Runs a piece of program code on a fresh headless machine (in this process; the machine is
// reset first, its files closed and no file failure armed), returning when the body returns,
// ends the program, or the run fails. Exit procedures run at the end as they would at a
// program's end. For the run, the run control ends the run by going back here.
HeadlessResult RunHeadless(const HeadlessOptions& options, const std::function<void()>& body);

// RunHeadless for a process that runs one short body after another (a fuzz target): the
// headless backend is made and installed by the first call and stays installed afterwards, and
// each call only rewinds it (clock, key script, frames) and resets the machine, so that every
// body starts from the same state as under RunHeadless. Not for a process with another backend.
HeadlessResult RunHeadlessAgain(const HeadlessOptions& options, const std::function<void()>& body);

// The headless backend of a process (ZOLTA_BACKEND=headless), scripted by ZOLTA_KEYS and limited
// by ZOLTA_HEADLESS_TIME_LIMIT; nullptr, with the reason in why, when either is malformed.
std::unique_ptr<backend::Backend> CreateHeadlessBackend(std::string& why);

}  // namespace headless
