/*
 * Turns the raw bytes a terminal sends into the key bytes a DOS program reads. Feed collects bytes
 * with the time the wait began, and Decode cuts them into tokens, each one character or one escape
 * sequence. A token is tried as a cursor position report, then against a table of known sequences,
 * then through libtermkey, and ends in EmitKey or EmitChar. An unfinished token stays pending
 * until its time runs out, which is how a lone Esc key is told from the start of a sequence.
 * Position reports are kept aside for TakePositionReport and type nothing.
 */
#include "platform/terminal_input.h"

#include <termkey.h>

#include <cstring>

#include "platform/tables.h"

namespace terminal {

namespace {

// Bytes ends at its NUL, since DecodeToken measures it with strlen; a sequence containing a zero
// byte could not be listed.
struct TableKey {
    const char* Bytes;
    HostKey Key;
    KeyModifiers Modifiers;
};

// These initialisers are positional and depend on the order of the fields in KeyModifiers.
constexpr KeyModifiers None{};
constexpr KeyModifiers Shift{true, false, false};
constexpr KeyModifiers Ctrl{false, true, false};

// Sequences of the terminals we support that libtermkey does not decode (or decodes as keys a
// PC keyboard does not have).
const TableKey OwnSequences[] = {
    // Linux console F1-F5, also when TERM names another terminal (screen or tmux on a console).
    {"\x1b[[A", HostKey::F1, None},
    {"\x1b[[B", HostKey::F2, None},
    {"\x1b[[C", HostKey::F3, None},
    {"\x1b[[D", HostKey::F4, None},
    {"\x1b[[E", HostKey::F5, None},
    // Linux console keypad 5 with Num Lock off.
    {"\x1b[G", HostKey::KeypadCenter, None},
    // VT220-style Home and End (Linux console, screen, tmux): terminfo calls them Find and Select.
    {"\x1b[1~", HostKey::Home, None},
    {"\x1b[4~", HostKey::End, None},
    // rxvt: Ctrl+arrows, Shift+arrows, Ctrl and Shift with the editing keys and F-keys.
    {"\x1bOa", HostKey::Up, Ctrl},
    {"\x1bOb", HostKey::Down, Ctrl},
    {"\x1bOc", HostKey::Right, Ctrl},
    {"\x1bOd", HostKey::Left, Ctrl},
    {"\x1b[a", HostKey::Up, Shift},
    {"\x1b[b", HostKey::Down, Shift},
    {"\x1b[c", HostKey::Right, Shift},
    {"\x1b[d", HostKey::Left, Shift},
    {"\x1b[2^", HostKey::Insert, Ctrl},
    {"\x1b[3^", HostKey::Delete, Ctrl},
    {"\x1b[5^", HostKey::PageUp, Ctrl},
    {"\x1b[6^", HostKey::PageDown, Ctrl},
    {"\x1b[7^", HostKey::Home, Ctrl},
    {"\x1b[8^", HostKey::End, Ctrl},
    {"\x1b[2$", HostKey::Insert, Shift},
    {"\x1b[3$", HostKey::Delete, Shift},
    {"\x1b[5$", HostKey::PageUp, Shift},
    {"\x1b[6$", HostKey::PageDown, Shift},
    {"\x1b[7$", HostKey::Home, Shift},
    {"\x1b[8$", HostKey::End, Shift},
    {"\x1b[11^", HostKey::F1, Ctrl},
    {"\x1b[12^", HostKey::F2, Ctrl},
    {"\x1b[13^", HostKey::F3, Ctrl},
    {"\x1b[14^", HostKey::F4, Ctrl},
    {"\x1b[15^", HostKey::F5, Ctrl},
    {"\x1b[17^", HostKey::F6, Ctrl},
    {"\x1b[18^", HostKey::F7, Ctrl},
    {"\x1b[19^", HostKey::F8, Ctrl},
    {"\x1b[20^", HostKey::F9, Ctrl},
    {"\x1b[21^", HostKey::F10, Ctrl},
    {"\x1b[23^", HostKey::F11, Ctrl},
    {"\x1b[24^", HostKey::F12, Ctrl},
};

// The keys for which EmitKey may ask the modifier reader. Function keys and the keypad centre are
// left out, so they keep what their sequence said.
bool IsCursorKey(HostKey key)
{
    switch (key) {
    case HostKey::Up: case HostKey::Down: case HostKey::Left: case HostKey::Right:
    case HostKey::Home: case HostKey::End: case HostKey::PageUp: case HostKey::PageDown:
    case HostKey::Insert: case HostKey::Delete:
        return true;
    default:
        return false;
    }
}

// The ranges are tested from the top down, so each test relies on the earlier ones having failed:
// 0xC3 gives 2, 0xE2 gives 3, 0xF0 gives 4.
std::size_t Utf8Length(std::uint8_t lead)
{
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// CSI digits ; digits R (a cursor position report, or a modified F3).
bool ParseReport(const std::uint8_t* b, std::size_t n, int& row, int& column)
{
    // Six bytes is the shortest report: ESC [ 1 ; 1 R. On failure row and column are left
    // untouched.
    if (n < 6 || b[0] != 0x1b || b[1] != '[' || b[n - 1] != 'R') return false;
    int values[2] = {0, 0};
    int index = 0;
    bool digit = false;
    for (std::size_t i = 2; i + 1 < n; ++i) {
        if (b[i] >= '0' && b[i] <= '9') {
            values[index] = values[index] * 10 + (b[i] - '0');
            // Checking after each digit keeps the value at 100000 or less before the next
            // multiplication by ten, so a long run of digits cannot overflow the int.
            if (values[index] > 100000) return false;
            digit = true;
        } else if (b[i] == ';' && index == 0 && digit) {
            index = 1;
            // The second number needs a digit of its own, so ESC [ 1 2 ; R is refused.
            digit = false;
        } else {
            return false;
        }
    }
    if (index != 1 || !digit) return false;
    row = values[0];
    column = values[1];
    return true;
}

}  // namespace

// 0 means no such character. ASCII gives 0 as well, so callers must handle it first, as EmitChar
// does.
std::uint8_t Cp437OfUnicode(char32_t ch)
{
    if (ch < 128) return 0;
    for (int i = 128; i < 256; ++i)
        if (Cp437ToUnicode[static_cast<std::size_t>(i)] == ch) return static_cast<std::uint8_t>(i);
    return 0;
}

KeyDecoder::KeyDecoder(const char* term, bool utf8) : utf8_(utf8)
{
    // The decoder is fed bytes by hand and has no descriptor, so libtermkey must leave the
    // terminal settings alone. CONVERTKP turns keypad keys into the plain characters they stand
    // for.
    int flags = TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_CONVERTKP | (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
    if (term && *term) termkey_ = termkey_new_abstract(term, flags);
    // A TERM that libtermkey cannot load falls back to xterm. If that fails too, termkey_ stays
    // null and DecodeToken passes characters through itself.
    if (!termkey_) termkey_ = termkey_new_abstract("xterm", flags);
    // DELBS makes libtermkey report the DEL byte 0x7F as Backspace.
    if (termkey_) termkey_set_canonflags(termkey_, TERMKEY_CANON_DELBS);
}

KeyDecoder::~KeyDecoder()
{
    if (termkey_) termkey_destroy(termkey_);
}

void KeyDecoder::Feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t now)
{
    if (count == 0) return;
    // The wait is counted from the first pending byte. Bytes that join a partial sequence do not
    // extend it, and an empty feed must not start it.
    if (pending_.empty()) pendingSince_ = now;
    pending_.append(reinterpret_cast<const char*>(bytes), count);
}

std::uint64_t KeyDecoder::PendingDeadline() const
{
    // The largest value means there is nothing to wait for, so a caller can take the minimum with
    // its other deadlines.
    return pending_.empty() ? ~std::uint64_t{0} : pendingSince_ + EscWaitMicroseconds;
}

bool KeyDecoder::TakePositionReport(int& row, int& column)
{
    // Each report is handed out once; without one, row and column keep their values.
    if (!haveReport_) return false;
    haveReport_ = false;
    row = reportRow_;
    column = reportColumn_;
    return true;
}

// Gives the length of the first token in pending_, which must not be empty. 0 means more bytes are
// needed; with force the whole remainder becomes the token instead, so the result is then above 0.
std::size_t KeyDecoder::TokenLength(bool force) const
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(pending_.data());
    const std::size_t n = pending_.size();
    auto incomplete = [&]() -> std::size_t { return force ? n : 0; };
    auto character = [&](std::size_t at) -> std::size_t {  // length of one character at b[at]
        if (!utf8_ || b[at] < 0xC0) return 1;
        std::size_t want = Utf8Length(b[at]);
        // A return of 0 asks for more bytes. A sequence that breaks off ends before the offending
        // byte: E2 82 41 gives 2, leaving the letter A for its own token.
        for (std::size_t i = 1; i < want; ++i) {
            if (at + i >= n) return 0;
            if ((b[at + i] & 0xC0) != 0x80) return i;  // broken: the lead byte alone
        }
        return want;
    };
    if (b[0] != 0x1b) {
        std::size_t len = character(0);
        return len ? len : incomplete();
    }
    // A single ESC is either the Esc key or the first byte of a sequence, and only the passing of
    // time tells which.
    if (n == 1) return incomplete();
    if (b[1] == 0x1b) return 1;  // Esc, then whatever the second ESC begins
    if (b[1] == '[') {
        if (n == 2) return incomplete();
        // This must come before the loop, where the second '[' (0x5B) lies in the range of final
        // bytes and would cut ESC [ [ A one byte short.
        if (b[2] == '[') return n >= 4 ? 4 : incomplete();  // Linux console F1-F5
        for (std::size_t i = 2; i < n; ++i) {
            std::uint8_t c = b[i];
            if (c == '$' && i > 2) return i + 1;  // rxvt's Shift+editing keys end in '$'
            if (c >= 0x40 && c <= 0x7E) return i + 1;
            // The offending byte is left for the next token: ESC [ 1 followed by another ESC gives
            // 3, and the new ESC begins its own sequence.
            if (c < 0x20 || c > 0x7E) return i;  // not a sequence after all
        }
        return incomplete();
    }
    if (b[1] == 'O') {
        if (n == 2) return incomplete();
        // ESC O P is a three-byte function key. If the third byte is not printable it belongs to
        // the next token, and ESC O alone is Alt+O.
        return (b[2] >= 0x20 && b[2] <= 0x7E) ? 3 : 2;
    }
    // ESC before an ordinary character is Alt with that character. In UTF-8 the whole character is
    // kept together: ESC C3 A9 gives 3.
    std::size_t len = character(1);
    return len ? 1 + len : incomplete();
}

void KeyDecoder::Decode(std::uint64_t now, std::vector<std::uint8_t>& keys)
{
    while (!pending_.empty()) {
        std::size_t len = TokenLength(false);
        if (len == 0) {
            // An incomplete token stays pending until its wait is over, then is taken as it
            // stands. PendingDeadline gives the same moment, so a caller that wakes then finds it
            // ready.
            if (now < pendingSince_ + EscWaitMicroseconds) break;
            len = TokenLength(true);
        }
        // The token is copied out because the erase moves the bytes it came from.
        std::string token = pending_.substr(0, len);
        pending_.erase(0, len);
        // What remains arrived no earlier than this token; it gets its own wait.
        if (!pending_.empty() && now > pendingSince_ + EscWaitMicroseconds) pendingSince_ = now;
        DecodeToken(reinterpret_cast<const std::uint8_t*>(token.data()), token.size(), keys);
    }
}

void KeyDecoder::EmitKey(HostKey key, KeyModifiers modifiers, std::vector<std::uint8_t>& keys)
{
    // Modifiers named by the sequence win. The reader is asked only about a cursor key that came
    // without any, as some terminals send the same bytes with or without Shift.
    if (modifierReader_ && IsCursorKey(key) && !modifiers.Shift && !modifiers.Ctrl && !modifiers.Alt)
        modifiers = modifierReader_(modifierContext_);
    std::uint8_t out[2];
    int n = DosBytesForKey(key, modifiers, out);
    keys.insert(keys.end(), out, out + n);
}

void KeyDecoder::EmitChar(char32_t ch, KeyModifiers modifiers, std::vector<std::uint8_t>& keys)
{
    std::uint8_t out[2];
    if (ch < 128) {
        int n = DosBytesForChar(ch, modifiers, out);
        keys.insert(keys.end(), out, out + n);
        return;
    }
    // The DOS key table is asked only about ASCII. Beyond it, Ctrl and Alt combinations type
    // nothing, and neither does a character that code page 437 lacks.
    if (modifiers.Ctrl || modifiers.Alt) return;
    if (std::uint8_t b = Cp437OfUnicode(ch)) keys.push_back(b);
}

void KeyDecoder::DecodeToken(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& keys)
{
    int row = 0, column = 0;
    if (ParseReport(bytes, count, row, column)) {
        // xterm's Ctrl/Shift/Alt+F3 is CSI 1 ; m R, which looks like a report from row 1.
        bool modifiedF3 = row == 1 && column >= 2 && column <= 16;
        // While a report is expected, even one from row 1 is taken as the answer. Otherwise ESC [
        // 1 ; 5 R goes on to libtermkey as Ctrl+F3.
        if (expectReport_ || !modifiedF3) {
            if (expectReport_) {
                expectReport_ = false;
                haveReport_ = true;
                reportRow_ = row;
                reportColumn_ = column;
            }
            return;  // an answer that came late is dropped, never typed
        }
    }
    // The whole token must match, so ESC [ 1 ~ cannot be taken for a longer sequence that begins
    // the same way. The table comes before libtermkey so that its meanings win.
    for (const TableKey& entry : OwnSequences) {
        std::size_t len = std::strlen(entry.Bytes);
        if (len == count && std::memcmp(entry.Bytes, bytes, count) == 0) {
            EmitKey(entry.Key, entry.Modifiers, keys);
            return;
        }
    }
    if (!termkey_) {
        // No decoder at all: characters as they are.
        for (std::size_t i = 0; i < count; ++i)
            if (bytes[i] != 0x1b || count == 1) keys.push_back(bytes[i] == 0x7f ? 8 : bytes[i]);
        return;
    }

    // Remembered so that the end of the method can tell whether libtermkey typed anything for this
    // token.
    std::size_t before = keys.size();
    termkey_push_bytes(termkey_, reinterpret_cast<const char*>(bytes), count);
    for (;;) {
        TermKeyKey key;
        TermKeyResult r = termkey_getkey(termkey_, &key);
        // AGAIN means libtermkey would wait for more bytes, as after a lone ESC. TokenLength has
        // already settled where the token ends, so the key is forced out.
        if (r == TERMKEY_RES_AGAIN) r = termkey_getkey_force(termkey_, &key);
        if (r != TERMKEY_RES_KEY) break;
        KeyModifiers m;
        m.Shift = key.modifiers & TERMKEY_KEYMOD_SHIFT;
        m.Alt = key.modifiers & TERMKEY_KEYMOD_ALT;
        m.Ctrl = key.modifiers & TERMKEY_KEYMOD_CTRL;
        switch (key.type) {
        case TERMKEY_TYPE_UNICODE:
            EmitChar(static_cast<char32_t>(key.code.codepoint), m, keys);
            break;
        case TERMKEY_TYPE_FUNCTION: {
            int n = key.code.number;
            if (n < 1 || n > 60) break;
            // terminfo numbers modified F-keys on: F13-F24 Shift, F25-F36 Ctrl, F37-F48
            // Ctrl+Shift, F49-F60 Alt.
            int group = (n - 1) / 12;
            if (group == 1) m.Shift = true;
            if (group == 2 || group == 3) m.Ctrl = true;
            if (group == 4) m.Alt = true;
            // Relies on F1 to F12 being consecutive in HostKey. For n = 15 the group is 1 and the
            // remainder 2, giving Shift+F3.
            EmitKey(static_cast<HostKey>(static_cast<int>(HostKey::F1) + (n - 1) % 12), m, keys);
            break;
        }
        case TERMKEY_TYPE_KEYSYM:
            switch (key.code.sym) {
            // SYM_DEL is the DEL character, typed as Backspace; the editing key Delete is
            // SYM_DELETE below.
            case TERMKEY_SYM_BACKSPACE: case TERMKEY_SYM_DEL: EmitKey(HostKey::Backspace, m, keys); break;
            case TERMKEY_SYM_TAB: EmitKey(HostKey::Tab, m, keys); break;
            case TERMKEY_SYM_ENTER: case TERMKEY_SYM_KPENTER: EmitKey(HostKey::Enter, m, keys); break;
            case TERMKEY_SYM_ESCAPE: EmitKey(HostKey::Escape, m, keys); break;
            // Space goes through EmitChar like other text, so its modifiers are handled by the
            // character table.
            case TERMKEY_SYM_SPACE: EmitChar(U' ', m, keys); break;
            case TERMKEY_SYM_UP: EmitKey(HostKey::Up, m, keys); break;
            case TERMKEY_SYM_DOWN: EmitKey(HostKey::Down, m, keys); break;
            case TERMKEY_SYM_LEFT: EmitKey(HostKey::Left, m, keys); break;
            case TERMKEY_SYM_RIGHT: EmitKey(HostKey::Right, m, keys); break;
            case TERMKEY_SYM_BEGIN: case TERMKEY_SYM_KP5: EmitKey(HostKey::KeypadCenter, m, keys); break;
            case TERMKEY_SYM_HOME: case TERMKEY_SYM_FIND: EmitKey(HostKey::Home, m, keys); break;
            case TERMKEY_SYM_END: case TERMKEY_SYM_SELECT: EmitKey(HostKey::End, m, keys); break;
            case TERMKEY_SYM_INSERT: EmitKey(HostKey::Insert, m, keys); break;
            case TERMKEY_SYM_DELETE: EmitKey(HostKey::Delete, m, keys); break;
            case TERMKEY_SYM_PAGEUP: EmitKey(HostKey::PageUp, m, keys); break;
            case TERMKEY_SYM_PAGEDOWN: EmitKey(HostKey::PageDown, m, keys); break;
            default: break;
            }
            break;
        default:
            break;  // mouse, reports and unknown sequences type nothing
        }
    }
    // A control byte that no named key covers (Ctrl+^ is 30, Ctrl+_ is 31) is its own DOS code.
    if (keys.size() == before && count == 1 && bytes[0] > 0 && bytes[0] < 0x20 && bytes[0] != 0x1b)
        keys.push_back(bytes[0]);
}

}  // namespace terminal
