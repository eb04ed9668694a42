// The terminal backend's keyboard half: splits the bytes a terminal sends into keys, decodes
// them through libtermkey (and a small table of sequences it does not know) and hands back the
// DOS key bytes, in the order the keys were typed. What is no key (a terminal's answers,
// malformed or over-long sequences) is taken whole and dropped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/keys.h"
#include "platform/pc/pc.h"

struct TermKey;

namespace terminal {

// The keys of the table every backend maps through (platform/backend/keys.h).
using backend::HostKey;
using backend::KeyModifiers;

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key. A
// terminal writes a key's sequence at once, so locally the rest comes in the same read; the wait
// is for links that split it. Each split seen lengthens it (SplitWaitFactor times the gap, up to
// LongestEscWaitMicroseconds), unless ESCDELAY set it.
constexpr std::uint64_t DefaultEscWaitMicroseconds = 5'000;
constexpr std::uint64_t LongestEscWaitMicroseconds = 100'000;
constexpr std::uint64_t SplitWaitFactor = 2;
// The rest of a sequence too long for any key is dropped while it keeps coming; a pause this
// long (or the Esc wait, when longer) ends that.
constexpr std::uint64_t DroppedRestPauseMicroseconds = 35'000;

// The wait ESCDELAY asks for (milliseconds, as curses reads it), in microseconds; ~0 when it is
// unset or no number, which leaves the default.
std::uint64_t EscWaitFromEscdelay(const char* escdelay);

class KeyDecoder {
public:
    // term names the terminal type for libtermkey's terminfo; utf8 says how characters come.
    KeyDecoder(const char* term, bool utf8);
    ~KeyDecoder();
    KeyDecoder(const KeyDecoder&) = delete;
    KeyDecoder& operator=(const KeyDecoder&) = delete;

    // Bytes read from the terminal at a time (microseconds on any steady clock).
    void Feed(const std::uint8_t* bytes, std::size_t count, std::uint64_t now);

    // A wait of its own for a lone ESC (from ESCDELAY): kept as it is, splits or not.
    void SetEscWait(std::uint64_t microseconds)
    {
        EscWait_ = microseconds;
        EscWaitFixed_ = true;
    }
    std::uint64_t EscWait() const { return EscWait_; }

    // Decodes every complete key; an incomplete sequence that has waited EscWait() is taken as
    // it stands (a lone ESC is the Esc key). Appends DOS key bytes to keys.
    void Decode(std::uint64_t now, std::vector<std::uint8_t>& keys);

    // When an incomplete sequence will be taken as it stands (~0 when none waits).
    std::uint64_t PendingDeadline() const;

    // Mouse reports (SGR, ESC [ < b ; x ; y M or m) are taken whole and never type a key; while
    // the terminal has mouse reporting on, ESC [ M and the three bytes after it are one too (the
    // old form, from a terminal without SGR reports). TakeMouseEvents hands over what was decoded.
    void SetMouseReporting(bool on) { MouseReporting_ = on; }
    void TakeMouseEvents(std::vector<MouseEvent>& events);

    // A cursor position report is expected (the answer to CSI 6 n); it is taken out of the
    // input instead of being read as a key.
    void ExpectPositionReport() { ExpectReport_ = true; }
    bool TakePositionReport(int& row, int& column);

    // While on, the terminal's answers to the graphics queries (APC strings, CSI ? ... c, CSI
    // ... t) are kept whole for TakeReplies; otherwise they are dropped, as every answer is.
    void KeepReplies(bool on) { KeepReplies_ = on; }
    // Moves the answers kept so far into replies.
    void TakeReplies(std::vector<std::string>& replies)
    {
        for (std::string& reply : Replies_) replies.push_back(std::move(reply));
        Replies_.clear();
    }

    // On the Linux console the arrows carry no modifiers: this reads the Shift/Ctrl/Alt state
    // instead (TIOCLINUX), asked when a cursor key is decoded.
    using ModifierReader = KeyModifiers (*)(void* context);
    void SetModifierReader(ModifierReader reader, void* context)
    {
        ModifierReader_ = reader;
        ModifierContext_ = context;
    }

private:
    std::uint64_t SkipPause() const { return std::max(EscWait_, DroppedRestPauseMicroseconds); }
    // Drops bytes of an over-long sequence whose start was dropped already; returns how many.
    std::size_t SkipRest(const std::uint8_t* bytes, std::size_t count, bool force);
    void DecodeToken(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& keys);
    void DecodeSgrMouse(const std::uint8_t* bytes, std::size_t count);
    void AddMouseEvent(long code, long column, long row, bool press);
    void EmitKey(HostKey key, KeyModifiers modifiers, std::vector<std::uint8_t>& keys);
    void EmitChar(char32_t ch, KeyModifiers modifiers, std::vector<std::uint8_t>& keys);

    TermKey* Termkey_ = nullptr;
    bool Utf8_;
    std::uint64_t EscWait_ = DefaultEscWaitMicroseconds;
    bool EscWaitFixed_ = false;
    bool LoneEscTaken_ = false;  // the last bytes fed ended in an ESC taken for the Esc key
    std::string Pending_;
    std::uint64_t PendingSince_ = 0;
    std::uint64_t LastFeed_ = 0;
    // The rest of a sequence too long for any key is dropped as it comes, while it comes without
    // a pause (a pause of at least the default wait since SkipLast_).
    enum class Skip : std::uint8_t { None, ControlSequence, String, OscString };
    Skip Skip_ = Skip::None;
    std::uint64_t SkipLast_ = 0;
    bool ExpectReport_ = false;
    bool KeepReplies_ = false;
    std::vector<std::string> Replies_;
    bool HaveReport_ = false;
    int ReportRow_ = 0, ReportColumn_ = 0;
    bool MouseReporting_ = false;
    std::vector<MouseEvent> Mouse_;
    ModifierReader ModifierReader_ = nullptr;
    void* ModifierContext_ = nullptr;
};

// The code page 437 byte of a character typed as Unicode (128-255), 0 when it has none.
std::uint8_t Cp437OfUnicode(char32_t ch);

}  // namespace terminal
