#include "ansi/art/art_reader.h"

#include <iterator>
#include <string_view>
#include <utility>

#include "ansi/art/art_pace.h"
#include "ansi/art/art_text.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"

using ansi::page::NextRow;
using ansi::page::PausePrompt;
using ansi::page::PutWideCell;
using ansi::page::TextPage;

namespace ansi::art {

namespace {

constexpr std::uint8_t CarriageReturn = 13, LineFeed = 10, Escape = 27, CtrlZ = 26;
constexpr std::uint8_t AvatarClear = 12, AvatarRepeat = 25, AvatarCommand = 22;

// One character of the art as the reader takes it: Code -1 at the end of the input. A Glyph is
// a character decoded from UTF-8, which shows as itself whatever its code: a decoded arrow is no
// Ctrl-Z, a decoded ← no ESC.
struct ArtCharacter {
    int Code = -1;
    bool Glyph = false;
};

// The input of the reader: the file's bytes up to the length, decoded from UTF-8 when the file
// is UTF-8, and before them the characters a look-ahead read and gave back.
struct ArtInput {
    DosFile& File;
    std::uint32_t Left;
    bool AtStart = true;
    Utf8Reader Decoder{};
    int Again = -1;  // a byte to read once more: it cut a UTF-8 sequence short
    // Given back, the last one read first.
    ArtCharacter Back[8] = {};
    std::size_t BackCount = 0;
    ArtState* Paced = nullptr;  // the display, when its bytes come at a modem's pace
};

// What the reader speaks beside plain ANSI, fixed for a whole display: each set of rules has a
// loop of its own, so plain ANSI pays nothing per byte for the dialects that are off.
template <bool Utf8Decoding, bool Pcboard, bool Avatar>
struct ReadingRules {
    static constexpr bool Utf8 = Utf8Decoding;
    static constexpr bool PcboardCodes = Pcboard;
    static constexpr bool AvatarCodes = Avatar;
    // Only a PCBoard code read in part gives characters back, and only UTF-8 reads a byte again.
    static constexpr bool Rereads = Utf8Decoding || Pcboard;
};

template <typename Rules>
int NextByte(ArtInput& input)
{
    if constexpr (Rules::Utf8)
        if (input.Again >= 0) return std::exchange(input.Again, -1);
    if (input.Left == 0) return -1;
    if (input.Paced && !PaceNextByte(*input.Paced)) return -1;  // the user has quit
    int byte;
    CheckIo(ReadNextByte(input.File, byte));
    if (byte >= 0) --input.Left;
    return byte;
}

template <typename Rules>
ArtCharacter NextCharacter(ArtInput& input)
{
    if constexpr (Rules::PcboardCodes)
        if (input.BackCount > 0) return input.Back[--input.BackCount];
    for (;;) {
        const int byte = NextByte<Rules>(input);
        if constexpr (!Rules::Utf8) {
            return {byte, false};
        } else {
            if (byte < 0) {
                if (input.Decoder.Needed == 0) return {-1, false};
                input.Decoder.Needed = 0;  // cut short by the end
                return {'?', true};
            }
            const Utf8Step step = FeedUtf8(input.Decoder, static_cast<std::uint8_t>(byte));
            if (step == Utf8Step::More) continue;
            const bool atStart = std::exchange(input.AtStart, false);
            switch (step) {
            case Utf8Step::Ascii: return {byte, false};
            case Utf8Step::Character:
                if (atStart && input.Decoder.CodePoint == ByteOrderMark) continue;
                return {Cp437OfCodePoint(input.Decoder.CodePoint), true};
            case Utf8Step::InvalidBefore: input.Again = byte; return {'?', true};
            case Utf8Step::Invalid:
            case Utf8Step::More: break;
            }
            return {'?', true};
        }
    }
}

void GiveBack(ArtInput& input, ArtCharacter character)
{
    if (character.Code >= 0 && input.BackCount < std::size(input.Back)) input.Back[input.BackCount++] = character;
}

// The next row of the page, with a pause there that may end the display.
void NextArtRow(ArtState& state)
{
    if (state.Page.Kept && state.Page.Row == state.Page.Rows &&
        state.Page.Kept->size() / state.Page.Columns + state.Page.KeptBlankRows >= state.KeptRowsLimit) {
        // A canvas full to its last row: the row that would begin is not kept, nor read.
        state.Cut = true;
        state.Quit = true;
        return;
    }
    if (NextRow(state.Page) && state.Page.Pausing && ArtPause(state.Page)) state.Quit = true;
}

// A character shown as its glyph, in the next cell of the line.
void ShowGlyph(ArtState& state, std::uint8_t character)
{
    TextPage& display = state.Page;
    state.FullRowEndedByCr = false;
    if (display.Column > display.Columns) {
        // A full row: the line goes on in the next.
        NextArtRow(state);
        if (state.Quit) return;
    }
    PutWideCell(display, display.Column, display.Row, character);
    ++display.Column;
}

// A byte outside a sequence, or a C0 control inside one.
void ShowByte(ArtState& state, std::uint8_t byte)
{
    TextPage& display = state.Page;
    if (byte == CarriageReturn) {
        if (display.Column > display.Columns) {
            // The line end of a full row ends that row, as the file display's NewLine takes it.
            NextArtRow(state);
            state.FullRowEndedByCr = true;
        } else {
            display.Column = 1;
        }
        return;
    }
    if (byte == LineFeed) {
        if (state.FullRowEndedByCr) {
            state.FullRowEndedByCr = false;  // the LF of that CR LF
            return;
        }
        NextArtRow(state);
        return;
    }
    ShowGlyph(state, byte);
}

// What acts at the cursor begins the next row after a full one, as a sequence does. False when
// the user quits at the pause there.
bool AtCursor(ArtState& state)
{
    state.FullRowEndedByCr = false;
    if (state.Page.Column > state.Page.Columns) NextArtRow(state);
    return !state.Quit;
}

// The argument bytes of an Avatar code: any byte, a Ctrl-Z too; false at the end of the input.
template <typename Rules>
bool AvatarArgument(ArtInput& input, std::uint8_t& value)
{
    const ArtCharacter character = NextCharacter<Rules>(input);
    if (character.Code < 0) return false;
    value = static_cast<std::uint8_t>(character.Code);
    return true;
}

// ^V and its command: false when the input ends inside it.
template <typename Rules>
bool AvatarVideoCommand(ArtState& state, ArtInput& input)
{
    std::uint8_t command, first, second;
    if (!AvatarArgument<Rules>(input, command)) return false;
    switch (command) {
    case 1:  // ^A attribute
        if (!AvatarArgument<Rules>(input, first)) return false;
        SetAttribute(state, first);
        return true;
    case 2:  // ^B blink on
        state.Colours.Blink = true;
        ShowColours(state.Page, state.Colours, state.Ice);
        return true;
    case 3:  // ^C up, ^D down, ^E left, ^F right
    case 4:
    case 5:
    case 6: {
        if (!AtCursor(state)) return true;
        static constexpr int RowSteps[] = {-1, 1, 0, 0}, ColumnSteps[] = {0, 0, -1, 1};
        StepCursor(state, RowSteps[command - 3], ColumnSteps[command - 3]);
        return true;
    }
    case 7:  // ^G clear to the end of the line
        if (AtCursor(state)) EraseToEndOfRow(state);
        return true;
    case 8:  // ^H row column
        if (!AvatarArgument<Rules>(input, first) || !AvatarArgument<Rules>(input, second)) return false;
        if (AtCursor(state)) PlaceCursorAt(state, first, second);
        return true;
    default: return true;  // a command of a later Avatar level: passed over
    }
}

// An Avatar/0 control: false when the input ends inside it.
template <typename Rules>
bool AvatarCode(ArtState& state, ArtInput& input, std::uint8_t byte)
{
    switch (byte) {
    case AvatarClear: ClearForAvatar(state); return true;
    case AvatarRepeat: {
        std::uint8_t character, count;
        if (!AvatarArgument<Rules>(input, character) || !AvatarArgument<Rules>(input, count)) return false;
        for (int i = 0; i < count && !state.Quit; ++i) ShowGlyph(state, character);
        return true;
    }
    default: return AvatarVideoCommand<Rules>(state, input);
    }
}

bool IsAvatarControl(std::uint8_t byte) { return byte == AvatarClear || byte == AvatarRepeat || byte == AvatarCommand; }

// After an '@': @Xbf, @CLS@ or @POS:nn@ (one or two digits) applied, true; anything else is
// given back to be read as text, false.
template <typename Rules>
bool PcboardCode(ArtState& state, ArtInput& input)
{
    // The longest code after its '@' is "POS:nn@".
    ArtCharacter read[7];
    std::size_t count = 0;
    auto next = [&]() -> int {
        if (count == std::size(read)) return -1;
        read[count] = NextCharacter<Rules>(input);
        const ArtCharacter& character = read[count++];
        return character.Glyph ? -1 : character.Code;
    };
    auto expect = [&](std::string_view text) {
        for (char c : text)
            if (next() != c) return false;
        return true;
    };
    bool applied = false;
    switch (next()) {
    case 'X': {
        const int background = HexDigit(next());
        const int foreground = background >= 0 ? HexDigit(next()) : -1;
        if (foreground >= 0) {
            SetAttribute(state, static_cast<std::uint8_t>(background * 16 + foreground));
            applied = true;
        }
        break;
    }
    case 'C':
        if (expect("LS@")) {
            ClearPage(state.Page);
            applied = true;
        }
        break;
    case 'P':
        if (expect("OS:")) {
            int column = next() - '0';
            if (column < 0 || column > 9) break;
            int last = next();
            if (last >= '0' && last <= '9') {
                column = column * 10 + last - '0';
                last = next();
            }
            if (last != '@') break;
            if (AtCursor(state)) PlaceCursorAt(state, state.Page.Row, column);
            applied = true;
        }
        break;
    default: break;
    }
    if (applied) return true;
    while (count > 0) GiveBack(input, read[--count]);
    return false;
}

template <typename Rules>
void ReadArtBy(ArtState& state, std::uint32_t length)
{
    ArtInput input{state.Input, length};
    if (state.BitsPerSecond != 0) input.Paced = &state;
    ControlSequence sequence;
    bool inSequence = false;
    while (!state.Quit) {
        const ArtCharacter character = NextCharacter<Rules>(input);
        if (character.Code < 0 || (character.Code == CtrlZ && !character.Glyph)) break;
        auto byte = static_cast<std::uint8_t>(character.Code);
        if constexpr (Rules::Utf8) {
            if (character.Glyph) {
                // Shown as itself, and outside any sequence, as a byte from 0x80 is.
                inSequence = false;
                ShowGlyph(state, byte);
                continue;
            }
        }

        if (inSequence) {
            if (sequence.Phase == SequencePhase::Parameters && !sequence.InSubParameter && byte >= '0' && byte <= '9' &&
                sequence.Count > 0 && sequence.Count <= MaxParameters && !input.Paced &&
                (!Rules::Rereads || (input.BackCount == 0 && input.Again < 0))) {
                // The digits of a parameter, taken in one go while they last: cursor-heavy art
                // is mostly these.
                std::size_t i = sequence.Count - 1;
                unsigned value = sequence.Values[i];
                for (;;) {
                    value = value * 10u + (byte - '0');
                    if (value > 65535) value = 65535;
                    int next;
                    if (input.Left == 0 || PeekUncounted(input.File, next) != 0 || next < '0' || next > '9') break;
                    CheckIo(ReadNextByte(input.File, next));
                    --input.Left;
                    byte = static_cast<std::uint8_t>(next);
                }
                sequence.Values[i] = static_cast<std::uint16_t>(value);
                sequence.Given[i] = true;
                continue;
            }
            switch (FeedSequence(sequence, byte)) {
            case SequenceStep::Continue:
            case SequenceStep::Restart: continue;
            case SequenceStep::Complete:
                inSequence = false;
                if (state.Page.Column > state.Page.Columns && ActsAtCursor(sequence)) {
                    // A full row ends before the sequence is read, as in the file display: the
                    // sequence acts on the next row.
                    NextArtRow(state);
                    if (state.Quit) continue;
                }
                ApplyArtSequence(state, sequence);
                continue;
            case SequenceStep::Abandoned: inSequence = false; continue;
            case SequenceStep::Control: break;                      // acts as itself, below
            case SequenceStep::Outside: inSequence = false; break;  // text, below
            }
        } else if (byte == Escape) {
            state.FullRowEndedByCr = false;
            BeginSequence(sequence);
            inSequence = true;
            continue;
        } else if constexpr (Rules::PcboardCodes) {
            if (byte == '@' && PcboardCode<Rules>(state, input)) continue;
        }
        if constexpr (Rules::AvatarCodes) {
            if (IsAvatarControl(byte)) {
                if (!AvatarCode<Rules>(state, input, byte)) break;
                continue;
            }
        }
        ShowByte(state, byte);
    }
}

}  // namespace

void ReadArt(ArtState& state, std::uint32_t length)
{
    // The rules chosen once per display.
    const int rules = (state.Utf8 ? 4 : 0) | (state.PcboardCodes ? 2 : 0) | (state.AvatarCodes ? 1 : 0);
    switch (rules) {
    case 0: ReadArtBy<ReadingRules<false, false, false>>(state, length); break;
    case 1: ReadArtBy<ReadingRules<false, false, true>>(state, length); break;
    case 2: ReadArtBy<ReadingRules<false, true, false>>(state, length); break;
    case 3: ReadArtBy<ReadingRules<false, true, true>>(state, length); break;
    case 4: ReadArtBy<ReadingRules<true, false, false>>(state, length); break;
    case 5: ReadArtBy<ReadingRules<true, false, true>>(state, length); break;
    case 6: ReadArtBy<ReadingRules<true, true, false>>(state, length); break;
    default: ReadArtBy<ReadingRules<true, true, true>>(state, length); break;
    }
}

bool ArtPause(TextPage& page)
{
    std::uint8_t key = PausePrompt(page);
    if (key == 0 || key == 224) {
        if (KeyPressed()) ReadKey();  // the scan code belongs to the same key
        return false;
    }
    return key == 27 || key == 'q' || key == 'Q';
}

}  // namespace ansi::art
