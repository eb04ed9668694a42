#include "platform/terminal/terminal_input.h"

#include <termkey.h>

#include <algorithm>
#include <cstring>

#include "platform/backend/tables.h"

namespace terminal {

namespace {

struct TableKey {
    const char* Bytes;
    HostKey Key;
    KeyModifiers Modifiers;
};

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

bool IsCursorKey(HostKey key)
{
    switch (key) {
    case HostKey::Up:
    case HostKey::Down:
    case HostKey::Left:
    case HostKey::Right:
    case HostKey::Home:
    case HostKey::End:
    case HostKey::PageUp:
    case HostKey::PageDown:
    case HostKey::Insert:
    case HostKey::Delete: return true;
    default: return false;
    }
}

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
    if (n < 6 || b[0] != 0x1b || b[1] != '[' || b[n - 1] != 'R') return false;
    int values[2] = {0, 0};
    int index = 0;
    bool digit = false;
    for (std::size_t i = 2; i + 1 < n; ++i) {
        if (b[i] >= '0' && b[i] <= '9') {
            values[index] = values[index] * 10 + (b[i] - '0');
            if (values[index] > 100000) return false;
            digit = true;
        } else if (b[i] == ';' && index == 0 && digit) {
            index = 1;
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

// Longest control sequence (CSI or SS3, introducer included) that can still be a key; a longer
// one is dropped whole. It also keeps what reaches libtermkey well inside its 256-byte buffer.
constexpr std::size_t LongestSequence = 64;
// Longest control string (DCS, OSC, APC) held whole; a longer one is dropped as it comes.
constexpr std::size_t LongestString = 1024;

enum class Take : std::uint8_t {
    Key,            // decode it
    Mouse,          // an SGR mouse report (ESC [ < b ; x ; y M or m)
    LegacyMouse,    // a mouse report of the old kind (ESC [ M and three bytes)
    Drop,           // no key
    DropSequence,   // the start of an over-long control sequence: drop it and the rest of it
    DropString,     // the same for a control string
    DropOscString,  // ... an OSC string, which BEL ends as well
};

struct Token {
    std::size_t Length;  // 0 while more bytes may follow
    Take What = Take::Key;
};

bool IsFinal(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool IsParameterByte(std::uint8_t c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediate(std::uint8_t c) { return c >= 0x20 && c <= 0x2F; }
// What a control string may hold besides its text: BS, HT, LF, VT, FF, CR.
bool IsStringControl(std::uint8_t c) { return c >= 0x08 && c <= 0x0D; }

// ESC [ < and three numbers with ';' between them, then M (a press) or m (a release): a mouse
// report in the SGR form. Anything else after ESC [ < is the terminal's too, dropped whole; so is
// a report the wait cut short, with the rest of it as it comes.
Token ScanSgrMouse(const std::uint8_t* b, std::size_t n, bool force)
{
    std::size_t numbers = 0;
    bool digit = false;
    for (std::size_t i = 3; i < n; ++i) {
        if (i == LongestSequence) return {i, Take::DropSequence};
        const std::uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == ';' && digit && numbers < 2) {
            ++numbers;
            digit = false;
        } else if ((c == 'M' || c == 'm') && digit && numbers == 2) {
            return {i + 1, Take::Mouse};
        } else if (IsFinal(c)) {
            return {i + 1, Take::Drop};
        } else if (IsParameterByte(c) || IsIntermediate(c)) {
            digit = false;
            numbers = 3;  // no report any more: dropped at its final byte
        } else {
            return {i, Take::Drop};
        }
    }
    return force ? Token{n, Take::DropSequence} : Token{0};
}

// ESC [ parameter bytes, intermediate bytes, a final byte (ECMA-48). Only a plain one reaches
// libtermkey: digits and ';' and nothing else, at most 16 numbers, none past the last code point,
// and with the numbers its handlers read. It crashes on intermediates, misreads private markers,
// writes past its 16 numbers, and reads numbers that are not there for CSI u and CSI 27 ~.
Token ScanControlSequence(const std::uint8_t* b, std::size_t n, bool force, bool legacyMouse)
{
    const std::size_t incomplete = force ? n : 0;
    if (n == 2) return {incomplete};
    if (b[2] == '<') return ScanSgrMouse(b, n, force);
    if (b[2] == 'M' && legacyMouse) {  // three raw bytes follow, whatever they are
        if (n >= 6) return {6, Take::LegacyMouse};
        return force ? Token{n, Take::Drop} : Token{0};
    }
    if (b[2] == '[') {  // the Linux console's F1-F5: ESC [ [ and a letter
        if (n == 3) return {incomplete};
        return {IsFinal(b[3]) ? std::size_t{4} : std::size_t{3}};
    }
    bool plain = true, intermediate = false, digitsOnly = true;
    std::size_t count = 0;  // numbers ended so far
    std::uint32_t value = 0, first = 0;
    bool present = false, firstPresent = false, thirdPresent = false, tooBig = false;
    auto endNumber = [&] {
        if (count == 0) {
            firstPresent = present;
            first = value;
        }
        if (count == 2) thirdPresent = present;
        ++count;
        value = 0;
        present = false;
    };
    for (std::size_t i = 2; i < n; ++i) {
        if (i == LongestSequence) return {i, Take::DropSequence};
        const std::uint8_t c = b[i];
        if (c >= '0' && c <= '9' && !intermediate) {
            value = value * 10 + (c - '0');
            if (value > 0x10FFFF) {
                tooBig = true;
                value = 0x10FFFF;
            }
            present = true;
            continue;
        }
        if (c == '$' && digitsOnly && i > 2) return {i + 1};  // rxvt's Shift+editing keys
        digitsOnly = false;
        if (c == ';' && !intermediate) {
            endNumber();
        } else if (IsParameterByte(c)) {
            plain = false;  // a private marker, ':', or a parameter after an intermediate
        } else if (IsIntermediate(c)) {
            intermediate = true;
        } else if (IsFinal(c)) {
            endNumber();
            bool drop = !plain || intermediate || count > 16 || tooBig;
            if (c == 't') drop = true;  // a window report (CSI 14 t, CSI 16 t): no key ends in t
            if (c == 'u' && !firstPresent) drop = true;
            if (c == '~' && (!firstPresent || (first == 27 && !thirdPresent))) drop = true;
            return {i + 1, drop ? Take::Drop : Take::Key};
        } else {
            return {i};  // not a sequence after all: what came so far is read as it stands
        }
    }
    return {incomplete};
}

// ESC O and a final byte. With parameters or intermediates before it (old xterm's modified
// F1-F4) it is no key here.
Token ScanSs3(const std::uint8_t* b, std::size_t n, bool force)
{
    const std::size_t incomplete = force ? n : 0;
    if (n == 2) return {incomplete};
    if (IsFinal(b[2])) return {3};
    if (b[2] < 0x20 || b[2] > 0x7E) return {2};
    for (std::size_t i = 2; i < n; ++i) {
        if (i == LongestSequence) return {i, Take::DropSequence};
        if (IsFinal(b[i])) return {i + 1, Take::Drop};
        if (b[i] < 0x20 || b[i] > 0x3F) return {i};
    }
    return {incomplete};
}

// DCS (ESC P), OSC (ESC ]) or APC (ESC _) up to ST (ESC \) or, for OSC, BEL: an answer from the
// terminal, dropped. Until it ends it may still be Alt+P, Alt+] or Alt+_ and what was typed after
// it: a byte no string holds, or the wait running out, makes it that.
Token ScanString(const std::uint8_t* b, std::size_t n, bool force)
{
    const bool osc = b[1] == ']';
    for (std::size_t i = 2; i < n; ++i) {
        if (i == LongestString) return {i, osc ? Take::DropOscString : Take::DropString};
        const std::uint8_t c = b[i];
        if (c == 0x1b) {
            if (i + 1 == n) break;
            if (b[i + 1] == '\\') return {i + 2, Take::Drop};
            return {2};
        }
        if (c == 0x07 && osc) return {i + 1, Take::Drop};
        if (c < 0x20 && !IsStringControl(c)) return {2};
    }
    return {force ? std::size_t{2} : 0};
}

// An answer to the graphics queries: ESC _ G ..., CSI ? ... c, CSI ... t.
bool IsGraphicsReply(const std::uint8_t* b, std::size_t n)
{
    if (n < 3 || b[0] != 0x1b) return false;
    if (b[1] == '_') return b[2] == 'G';
    if (b[1] != '[') return false;
    return (b[2] == '?' && b[n - 1] == 'c') || b[n - 1] == 't';
}

// The complete key (or sequence that is none) at the start of b. With force, an incomplete one
// is taken as it stands.
Token Scan(const std::uint8_t* b, std::size_t n, bool utf8, bool force, bool legacyMouse)
{
    const std::size_t incomplete = force ? n : 0;
    auto character = [&](std::size_t at) -> std::size_t {  // length of one character at b[at]
        if (!utf8 || b[at] < 0xC0) return 1;
        std::size_t want = Utf8Length(b[at]);
        for (std::size_t i = 1; i < want; ++i) {
            if (at + i >= n) return 0;
            if ((b[at + i] & 0xC0) != 0x80) return i;  // broken: the lead byte alone
        }
        return want;
    };
    if (b[0] != 0x1b) {
        // A continuation byte on its own starts no character (libtermkey would read 0x80-0x9F
        // as 8-bit controls: 0x90 as Alt+P).
        if (utf8 && b[0] >= 0x80 && b[0] < 0xC0) return {1, Take::Drop};
        std::size_t len = character(0);
        return {len ? len : incomplete};
    }
    if (n == 1) return {incomplete};
    switch (b[1]) {
    case 0x1b: return {1};  // Esc, then whatever the second ESC begins
    case '[': return ScanControlSequence(b, n, force, legacyMouse);
    case 'O': return ScanSs3(b, n, force);
    case 'P':
    case ']':
    case '_': return ScanString(b, n, force);
    default: break;
    }
    if (utf8 && b[1] >= 0x80 && b[1] < 0xC0) return {2, Take::Drop};  // Alt and no character
    std::size_t len = character(1);
    return {len ? 1 + len : incomplete};
}

}  // namespace

std::uint64_t EscWaitFromEscdelay(const char* escdelay)
{
    if (!escdelay || !*escdelay) return ~std::uint64_t{0};
    std::uint64_t milliseconds = 0;
    for (const char* c = escdelay; *c; ++c) {
        if (*c < '0' || *c > '9') return ~std::uint64_t{0};
        // Past ten seconds Esc would seem dead: that much is as good as any more.
        milliseconds = std::min<std::uint64_t>(milliseconds * 10 + static_cast<std::uint64_t>(*c - '0'), 10'000);
    }
    return milliseconds * 1000;
}

std::uint8_t Cp437OfUnicode(char32_t ch)
{
    if (ch < 128) return 0;
    for (int i = 128; i < 256; ++i)
        if (backend::Cp437ToUnicode[static_cast<std::size_t>(i)] == ch) return static_cast<std::uint8_t>(i);
    return 0;
}

KeyDecoder::KeyDecoder(const char* term, bool utf8) : Utf8_(utf8)
{
    int flags = TERMKEY_FLAG_NOTERMIOS | TERMKEY_FLAG_CONVERTKP | (utf8 ? TERMKEY_FLAG_UTF8 : TERMKEY_FLAG_RAW);
    if (term && *term) Termkey_ = termkey_new_abstract(term, flags);
    if (!Termkey_) Termkey_ = termkey_new_abstract("xterm", flags);
    if (Termkey_) termkey_set_canonflags(Termkey_, TERMKEY_CANON_DELBS);
}

KeyDecoder::~KeyDecoder()
{
    if (Termkey_) termkey_destroy(Termkey_);
}

void KeyDecoder::Feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t now)
{
    if (count == 0) return;
    // After a pause what comes is no longer the rest of a dropped sequence.
    if (Skip_ != Skip::None && Pending_.empty() && now >= SkipLast_ + SkipPause()) Skip_ = Skip::None;
    // The rest of something incomplete, in time but after a gap: the link splits keys, so later
    // ones get a wait that covers such gaps (gaps past the wait are a busy program's, not the
    // link's).
    // So do the rest of an arrow or F-key that came just too late, after its ESC was taken
    // for the Esc key (that key is lost, the next one is not).
    const bool restInTime = !Pending_.empty() && now <= PendingSince_ + EscWait_;
    const bool restLate = LoneEscTaken_ && Pending_.empty() && (bytes[0] == '[' || bytes[0] == 'O') &&
                          now <= LastFeed_ + LongestEscWaitMicroseconds;
    if ((restInTime || restLate) && !EscWaitFixed_ && now > LastFeed_)
        EscWait_ = std::clamp((now - LastFeed_) * SplitWaitFactor, EscWait_, LongestEscWaitMicroseconds);
    LoneEscTaken_ = false;
    LastFeed_ = now;
    if (Pending_.empty()) PendingSince_ = now;
    Pending_.append(reinterpret_cast<const char*>(bytes), count);
}

std::uint64_t KeyDecoder::PendingDeadline() const
{
    return Pending_.empty() ? ~std::uint64_t{0} : PendingSince_ + EscWait_;
}

bool KeyDecoder::TakePositionReport(int& row, int& column)
{
    if (!HaveReport_) return false;
    HaveReport_ = false;
    row = ReportRow_;
    column = ReportColumn_;
    return true;
}

std::size_t KeyDecoder::SkipRest(const std::uint8_t* b, std::size_t n, bool force)
{
    if (Skip_ == Skip::ControlSequence) {
        for (std::size_t i = 0; i < n; ++i) {
            if (IsFinal(b[i]) || b[i] < 0x20 || b[i] > 0x3F) {
                Skip_ = Skip::None;
                return IsFinal(b[i]) ? i + 1 : i;
            }
        }
        return n;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = b[i];
        if (c == 0x1b) {
            if (i + 1 == n && !force) return i;  // ST may be on its way
            Skip_ = Skip::None;
            return i + 1 < n && b[i + 1] == '\\' ? i + 2 : i;
        }
        if (c == 0x07 && Skip_ == Skip::OscString) {
            Skip_ = Skip::None;
            return i + 1;
        }
        if (c < 0x20 && !IsStringControl(c)) {
            Skip_ = Skip::None;
            return i;
        }
    }
    return n;
}

void KeyDecoder::Decode(std::uint64_t now, std::vector<std::uint8_t>& keys)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(Pending_.data());
    const std::size_t n = Pending_.size();
    std::size_t at = 0;  // taken so far; erased once at the end
    while (at < n) {
        const bool late = now >= PendingSince_ + EscWait_;
        if (Skip_ != Skip::None) {
            at += SkipRest(b + at, n - at, late);
            if (Skip_ == Skip::None) continue;
            if (at == n) SkipLast_ = LastFeed_;
            break;  // all of it taken, or an ESC that may begin the ST waits
        }
        Token token = Scan(b + at, n - at, Utf8_, false, MouseReporting_);
        if (token.Length == 0) {
            if (!late) break;
            token = Scan(b + at, n - at, Utf8_, true, MouseReporting_);
            if (token.Length == 1 && b[at] == 0x1b) LoneEscTaken_ = true;
        }
        const std::uint8_t* bytes = b + at;
        at += token.Length;
        // What remains arrived no earlier than this token; it gets its own wait.
        if (at < n && now > PendingSince_ + EscWait_) PendingSince_ = now;
        if (KeepReplies_ && token.What == Take::Drop && IsGraphicsReply(bytes, token.Length))
            Replies_.emplace_back(reinterpret_cast<const char*>(bytes), token.Length);
        switch (token.What) {
        case Take::Key: DecodeToken(bytes, token.Length, keys); break;
        case Take::Mouse: DecodeSgrMouse(bytes, token.Length); break;
        case Take::LegacyMouse: AddMouseEvent(bytes[3] - 32, bytes[4] - 32, bytes[5] - 32, (bytes[3] & 3) != 3); break;
        case Take::Drop: break;
        case Take::DropSequence: Skip_ = Skip::ControlSequence; break;
        case Take::DropString: Skip_ = Skip::String; break;
        case Take::DropOscString: Skip_ = Skip::OscString; break;
        }
        if (Skip_ != Skip::None) SkipLast_ = LastFeed_;
    }
    Pending_.erase(0, at);
}

void KeyDecoder::DecodeSgrMouse(const std::uint8_t* bytes, std::size_t count)
{
    long values[3] = {0, 0, 0};
    std::size_t index = 0;
    for (std::size_t i = 3; i + 1 < count; ++i) {
        if (bytes[i] == ';') {
            ++index;
        } else {
            values[index] = std::min(values[index] * 10 + (bytes[i] - '0'), 100'000L);
        }
    }
    AddMouseEvent(values[0], values[1], values[2], bytes[count - 1] == 'M');
}

void KeyDecoder::AddMouseEvent(long code, long column, long row, bool press)
{
    // Motion (32) is not asked for; bits 2-4 are Shift, Alt and Ctrl, which no command uses.
    if (code < 0 || column < 1 || row < 1 || column > 65535 || row > 65535 || (code & 32)) return;
    MouseEvent event;
    event.Column = static_cast<std::uint16_t>(column);
    event.Row = static_cast<std::uint16_t>(row);
    if (code & 64) {
        if (!press || (code & 3) > 1) return;  // the wheel's tilt (66, 67) has no use here
        event.Action = (code & 3) == 0 ? MouseAction::WheelUp : MouseAction::WheelDown;
        event.Button = MouseButton::None;
    } else {
        static constexpr MouseButton Buttons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                                  MouseButton::None};
        event.Button = Buttons[code & 3];
        event.Action = press ? MouseAction::Press : MouseAction::Release;
        if (press && event.Button == MouseButton::None) return;
    }
    Mouse_.push_back(event);
}

void KeyDecoder::TakeMouseEvents(std::vector<MouseEvent>& events)
{
    events.insert(events.end(), Mouse_.begin(), Mouse_.end());
    Mouse_.clear();
}

void KeyDecoder::EmitKey(HostKey key, KeyModifiers modifiers, std::vector<std::uint8_t>& keys)
{
    if (ModifierReader_ && IsCursorKey(key) && !modifiers.Shift && !modifiers.Ctrl && !modifiers.Alt)
        modifiers = ModifierReader_(ModifierContext_);
    std::uint8_t out[2];
    int n = backend::DosBytesForKey(key, modifiers, out);
    keys.insert(keys.end(), out, out + n);
}

void KeyDecoder::EmitChar(char32_t ch, KeyModifiers modifiers, std::vector<std::uint8_t>& keys)
{
    std::uint8_t out[2];
    if (ch < 128) {
        int n = backend::DosBytesForChar(ch, modifiers, out);
        keys.insert(keys.end(), out, out + n);
        return;
    }
    if (modifiers.Ctrl || modifiers.Alt) return;
    if (std::uint8_t b = Cp437OfUnicode(ch)) keys.push_back(b);
}

void KeyDecoder::DecodeToken(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& keys)
{
    int row = 0, column = 0;
    if (ParseReport(bytes, count, row, column)) {
        // xterm's Ctrl/Shift/Alt+F3 is CSI 1 ; m R, which looks like a report from row 1.
        bool modifiedF3 = row == 1 && column >= 2 && column <= 16;
        if (ExpectReport_ || !modifiedF3) {
            if (ExpectReport_) {
                ExpectReport_ = false;
                HaveReport_ = true;
                ReportRow_ = row;
                ReportColumn_ = column;
            }
            return;  // an answer that came late is dropped, never typed
        }
    }
    if (count >= 3 && bytes[0] == 0x1b) {  // every entry is an ESC sequence
        for (const TableKey& entry : OwnSequences) {
            std::size_t len = std::strlen(entry.Bytes);
            if (len == count && std::memcmp(entry.Bytes, bytes, count) == 0) {
                EmitKey(entry.Key, entry.Modifiers, keys);
                return;
            }
        }
    }
    if (!Termkey_) {
        // No decoder at all: characters as they are.
        for (std::size_t i = 0; i < count; ++i)
            if (bytes[i] != 0x1b || count == 1) keys.push_back(bytes[i] == 0x7f ? 8 : bytes[i]);
        return;
    }

    std::size_t before = keys.size();
    termkey_push_bytes(Termkey_, reinterpret_cast<const char*>(bytes), count);
    for (;;) {
        TermKeyKey key;
        TermKeyResult r = termkey_getkey(Termkey_, &key);
        if (r == TERMKEY_RES_AGAIN) r = termkey_getkey_force(Termkey_, &key);
        if (r != TERMKEY_RES_KEY) break;
        KeyModifiers m;
        m.Shift = key.modifiers & TERMKEY_KEYMOD_SHIFT;
        m.Alt = key.modifiers & TERMKEY_KEYMOD_ALT;
        m.Ctrl = key.modifiers & TERMKEY_KEYMOD_CTRL;
        switch (key.type) {
        case TERMKEY_TYPE_UNICODE: EmitChar(static_cast<char32_t>(key.code.codepoint), m, keys); break;
        case TERMKEY_TYPE_FUNCTION: {
            int n = key.code.number;
            if (n < 1 || n > 60) break;
            // terminfo numbers modified F-keys on: F13-F24 Shift, F25-F36 Ctrl, F37-F48
            // Ctrl+Shift, F49-F60 Alt.
            int group = (n - 1) / 12;
            if (group == 1) m.Shift = true;
            if (group == 2 || group == 3) m.Ctrl = true;
            if (group == 4) m.Alt = true;
            EmitKey(static_cast<HostKey>(static_cast<int>(HostKey::F1) + (n - 1) % 12), m, keys);
            break;
        }
        case TERMKEY_TYPE_KEYSYM:
            switch (key.code.sym) {
            case TERMKEY_SYM_BACKSPACE:
            case TERMKEY_SYM_DEL: EmitKey(HostKey::Backspace, m, keys); break;
            case TERMKEY_SYM_TAB: EmitKey(HostKey::Tab, m, keys); break;
            case TERMKEY_SYM_ENTER:
            case TERMKEY_SYM_KPENTER: EmitKey(HostKey::Enter, m, keys); break;
            case TERMKEY_SYM_ESCAPE: EmitKey(HostKey::Escape, m, keys); break;
            case TERMKEY_SYM_SPACE: EmitChar(U' ', m, keys); break;
            case TERMKEY_SYM_UP: EmitKey(HostKey::Up, m, keys); break;
            case TERMKEY_SYM_DOWN: EmitKey(HostKey::Down, m, keys); break;
            case TERMKEY_SYM_LEFT: EmitKey(HostKey::Left, m, keys); break;
            case TERMKEY_SYM_RIGHT: EmitKey(HostKey::Right, m, keys); break;
            case TERMKEY_SYM_BEGIN:
            case TERMKEY_SYM_KP5: EmitKey(HostKey::KeypadCenter, m, keys); break;
            case TERMKEY_SYM_HOME:
            case TERMKEY_SYM_FIND: EmitKey(HostKey::Home, m, keys); break;
            case TERMKEY_SYM_END:
            case TERMKEY_SYM_SELECT: EmitKey(HostKey::End, m, keys); break;
            case TERMKEY_SYM_INSERT: EmitKey(HostKey::Insert, m, keys); break;
            case TERMKEY_SYM_DELETE: EmitKey(HostKey::Delete, m, keys); break;
            case TERMKEY_SYM_PAGEUP: EmitKey(HostKey::PageUp, m, keys); break;
            case TERMKEY_SYM_PAGEDOWN: EmitKey(HostKey::PageDown, m, keys); break;
            default: break;
            }
            break;
        default: break;  // mouse, reports and unknown sequences type nothing
        }
    }
    // A control byte that no named key covers (Ctrl+^ is 30, Ctrl+_ is 31) is its own DOS code.
    if (keys.size() == before && count == 1 && bytes[0] > 0 && bytes[0] < 0x20 && bytes[0] != 0x1b)
        keys.push_back(bytes[0]);
}

}  // namespace terminal
