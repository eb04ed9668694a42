// The keyboard as DOS delivers it: the table that every backend maps its host keys through.
#pragma once

#include <cstdint>

// Scan codes that follow a 0 byte for extended keys.
namespace Scan {
constexpr std::uint8_t ShiftTab = 15;
constexpr std::uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67, F10 = 68;
constexpr std::uint8_t Home = 71, Up = 72, PageUp = 73, Left = 75, Center = 76, Right = 77, End = 79, Down = 80,
                       PageDown = 81, Insert = 82, Delete = 83;
constexpr std::uint8_t ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104;
constexpr std::uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPageDown = 118, CtrlHome = 119;
constexpr std::uint8_t Alt1 = 120;  // Alt+1 .. Alt+9, Alt+0 are 120..129
constexpr std::uint8_t CtrlPageUp = 132, F11 = 133, F12 = 134, ShiftF11 = 135, ShiftF12 = 136, CtrlF11 = 137,
                       CtrlF12 = 138, AltF11 = 139, AltF12 = 140;
constexpr std::uint8_t CtrlUp = 141, CtrlDown = 145, CtrlInsert = 146, CtrlDelete = 147;
}  // namespace Scan

// Keys that a host keyboard names rather than types.
enum class HostKey : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Enter,
    Tab,
    Backspace,
    Escape,
    KeypadCenter,  // keypad 5 with Num Lock off
};

struct KeyModifiers {
    bool Shift = false;
    bool Ctrl = false;
    bool Alt = false;
};

// The DOS bytes for a named key: writes 1 or 2 bytes to out and returns the count, 0 when DOS
// has no code for that combination.
int DosBytesForKey(HostKey key, KeyModifiers modifiers, std::uint8_t out[2]);

// The DOS bytes for a typed character (printable ASCII, with Ctrl or Alt): Ctrl+letter 1..26,
// Alt+letter or Alt+digit 0 and its scan code. Returns the count, 0 when nothing maps.
int DosBytesForChar(char32_t ch, KeyModifiers modifiers, std::uint8_t out[2]);

// The scan code of the key that types an ASCII character on a US keyboard, 0 if none.
std::uint8_t ScanCodeOfChar(char ch);
