// A small program on the platform for the terminal backend's end-to-end tests and benchmark:
// each mode shows one thing (every code, every colour, cursor shapes, typed key codes, a file's
// raw bytes, the endings) and waits; 'q' ends it where a mode says so, otherwise a signal does.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/pc/pc.h"
#include "tests/support/refusing_allocator.h"

namespace {

void Put(int column, int row, std::uint8_t ch, TextAttribute attribute)
{
    std::uint8_t* cell = VisibleScreen() + CellOffset(column, row);
    cell[0] = ch;
    cell[1] = attribute;
}

void PutText(int column, int row, const char* text, TextAttribute attribute = 7)
{
    for (; *text && column <= ScreenColumns; ++text, ++column)
        Put(column, row, static_cast<std::uint8_t>(*text), attribute);
}

[[noreturn]] void WaitForQuit()
{
    for (;;)
        if (ReadKey() == 'q') EndProgram(0);
}

// Codes 0-255, 64 to a row, in rows 1-4.
[[noreturn]] void Glyphs()
{
    for (int c = 0; c < 256; ++c) Put(c % 64 + 1, c / 64 + 1, static_cast<std::uint8_t>(c), 7);
    PutText(1, 10, "READY");
    WaitForQuit();
}

// Every cell of the screen a code and a colour of its own (no blink), as art fills a screen.
[[noreturn]] void Pattern()
{
    for (int i = 0; i < ScreenColumns * ScreenRows(); ++i)
        Put(i % ScreenColumns + 1, i / ScreenColumns + 1, static_cast<std::uint8_t>(i * 7 % 256),
            static_cast<TextAttribute>(i * 13 % 128));
    WaitForQuit();
}

// Attribute a at column a % 16 + 1, row a / 16 + 1, as an 'X'.
[[noreturn]] void Colours()
{
    for (int a = 0; a < 256; ++a) Put(a % 16 + 1, a / 16 + 1, 'X', static_cast<TextAttribute>(a));
    PutText(1, 20, "READY");
    WaitForQuit();
}

// Every byte read, in decimal, on the console from row 2 on. Ends on a signal.
[[noreturn]] void Keys(bool busyFirst)
{
    PutText(1, 1, "READY");
    PlaceCursor(1, 2);
    if (busyFirst) {
        // Busy without a poll point: what is typed meanwhile must wait in order.
        ReadKey();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        PutText(1, 1, "AWAKE");
    }
    for (;;) {
        std::uint8_t b = ReadKey();
        WriteText(std::to_string(b) + " ");
    }
}

// Keys choose the cursor: 1 hidden, 2 underline 6-7, 3 block 0-7, 4 half 3-7, 5 moves it.
[[noreturn]] void CursorShapes()
{
    PutText(1, 1, "SHAPE 0");
    PlaceCursor(10, 5);
    for (;;) {
        std::uint8_t k = ReadKey();
        switch (k) {
        case '1': SetCursorShape(0x20, 0x20); break;
        case '2': SetCursorShape(6, 7); break;
        case '3': SetCursorShape(0, 7); break;
        case '4': SetCursorShape(3, 7); break;
        case '5': PlaceCursor(40, 12); break;
        case 'q': EndProgram(0);
        default: break;
        }
        char text[16];
        std::snprintf(text, sizeof text, "SHAPE %c", k);
        PutText(1, 1, text);
    }
}

// The file's bytes straight into screen memory from the top-left cell, as a viewer stores them.
[[noreturn]] void ShowRaw(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f) EndProgram(3);
    int c, i = 0;
    while ((c = std::fgetc(f)) != EOF && i < ScreenColumns * 20) {
        Put(i % ScreenColumns + 1, i / ScreenColumns + 1, static_cast<std::uint8_t>(c), 7);
        ++i;
    }
    std::fclose(f);
    PutText(1, 24, "END");
    WaitForQuit();
}

// A line on the console where the cursor stands; 'q' ends, 'm' ends after a mode switch.
[[noreturn]] void Message(const char* text)
{
    SetForeground(12);
    WriteText(text);
    EndLine();
    SetForeground(7);
    for (;;) {
        std::uint8_t k = ReadKey();
        if (k == 'q') EndProgram(0);
        if (k == 'm') {
            SetTextMode(TextMode::Color80x25);
            EndProgram(0);
        }
    }
}

[[noreturn]] void Blink()
{
    Put(1, 1, 'B', 0x8F);
    Put(2, 1, 'S', 0x0F);
    PutText(1, 3, "READY");
    WaitForQuit();
}

// Cells with bit 7 next to one without; 'i' turns blinking off through the BIOS (bright
// backgrounds), 'b' back on.
[[noreturn]] void Ice()
{
    Put(1, 1, 'A', 0x9E);  // yellow on blue, bit 7
    Put(2, 1, 'B', 0xF0);  // black on light grey, bit 7
    Put(3, 1, 'C', 0x1E);  // yellow on blue
    PutText(1, 3, "READY");
    for (;;) {
        const std::uint8_t k = ReadKey();
        if (k == 'q') EndProgram(0);
        if (k != 'i' && k != 'b') continue;
        Registers r;
        r.SetAX(0x1003);
        r.BL = k == 'b' ? 1 : 0;
        Intr(0x10, r);
        PutText(1, 3, k == 'b' ? "BLINK" : "ICE  ");
    }
}

[[noreturn]] void Rows50()
{
    SetTextMode(TextMode::Color80x50);
    PutText(1, 1, "READY");
    PutText(1, 50, "ROW50");
    WaitForQuit();
}

[[noreturn]] void IdlePoll()
{
    PutText(1, 1, "READY");
    while (!KeyPressed()) Delay(1);
    EndProgram(0);
}

// The mouse on: every report shown on row 2 as its action, column and row; q ends, e stops
// with run-time error 2, c crashes, m turns the mouse off and on again; signals end it too.
[[noreturn]] void Mouse()
{
    static const char* const Actions[] = {"PRESS", "RELEASE", "WHEELUP", "WHEELDOWN"};
    EnableMouse(true);
    PutText(1, 1, "READY");
    for (int reports = 0;;) {
        MouseEvent event;
        if (ReadMouseEvent(event)) {
            char line[48];
            std::snprintf(line, sizeof line, "%d %s %d %d     ", ++reports, Actions[static_cast<int>(event.Action)],
                          event.Column, event.Row);
            PutText(1, 2, line);
            continue;
        }
        if (!KeyPressed()) {
            Delay(1);
            continue;
        }
        switch (ReadKey()) {
        case 'q': EndProgram(0);
        case 'e': RunError(2);
        case 'c': std::raise(SIGSEGV); break;
        case 'm':
            EnableMouse(false);
            EnableMouse(true);
            PutText(1, 1, "AGAIN");
            break;
        default: break;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    StartPlatform();
    std::string mode = argc > 1 ? argv[1] : "glyphs";
    const char* arg = argc > 2 ? argv[2] : "";
    if (mode == "glyphs") Glyphs();
    if (mode == "colours") Colours();
    if (mode == "pattern") Pattern();
    if (mode == "keys") Keys(false);
    if (mode == "keys-busy") Keys(true);
    if (mode == "cursor") CursorShapes();
    if (mode == "file") ShowRaw(arg);
    if (mode == "message") Message(arg);
    if (mode == "blink") Blink();
    if (mode == "ice") Ice();
    if (mode == "rows50") Rows50();
    if (mode == "idle-read") {
        PutText(1, 1, "READY");
        ReadKey();
        EndProgram(0);
    }
    if (mode == "idle-poll") IdlePoll();
    if (mode == "mouse") Mouse();
    if (mode == "runerror") {
        WriteText("working");
        EndLine();
        ReadKey();
        RunError(2);
    }
    if (mode == "exhaust") {
        // After a key, memory runs out: the heap's next block cannot be had, nor anything else.
        WriteText("working");
        EndLine();
        ReadKey();
        RefuseAllocations();
        for (;;) HeapAllocate(64);
    }
    if (mode == "crash") {
        PutText(1, 1, "READY");
        ReadKey();
        std::raise(SIGSEGV);
    }
    if (mode == "loaded-font") {
        // A glyph in the character generator; at the end, whether the display drew it.
        const std::uint8_t block[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        LoadUserFont(block, 16, 'A', 1);
        PutText(1, 1, "READY A");
        while (ReadKey() != 'q') {}
        std::fprintf(stderr, "loaded font shown: %s\n", DisplayShowsLoadedFont() ? "yes" : "no");
        EndProgram(0);
    }
    if (mode == "bell") {
        WriteChar(7);
        PutText(1, 1, "READY");
        WaitForQuit();
    }
    if (mode == "stderr") {
        std::fprintf(stderr, "held-error-text\n");
        PutText(1, 1, "READY");
        WaitForQuit();
    }
    EndProgram(1);
}
