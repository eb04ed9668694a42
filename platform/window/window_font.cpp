#include "platform/window/window_font.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend/tables.h"

// The hand-drawn glyph table, embedded from tools/font8x8_extra.txt.
extern const unsigned char Font8x8Extra[];
extern const std::size_t Font8x8ExtraSize;

namespace {

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void MapCodePoint(PsfFont& font, char32_t codePoint, int glyph) { font.GlyphOfCodePoint.try_emplace(codePoint, glyph); }

// PSF1: 16-bit code points per glyph, 0xFFFE starts the glyph's sequences, 0xFFFF ends the glyph.
bool ParsePsf1Table(const std::uint8_t* p, const std::uint8_t* end, PsfFont& font, std::string& error)
{
    for (int glyph = 0; glyph < font.GlyphCount; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (end - p < 2) {
                error = "the Unicode table ends early";
                return false;
            }
            std::uint16_t value = static_cast<std::uint16_t>(p[0] | p[1] << 8);
            p += 2;
            if (value == 0xFFFF) break;
            if (value == 0xFFFE)
                inSequences = true;
            else if (!inSequences)
                MapCodePoint(font, value, glyph);
        }
    }
    return true;
}

// Decodes one UTF-8 code point; false on a malformed one.
bool DecodeUtf8(const std::uint8_t*& p, const std::uint8_t* end, char32_t& out)
{
    std::uint8_t lead = *p;
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    if (extra < 0 || end - p < extra + 1) return false;
    char32_t value = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) return false;
        value = value << 6 | (p[i] & 0x3F);
    }
    p += extra + 1;
    out = value;
    return true;
}

// PSF2: UTF-8 code points per glyph, 0xFE starts the glyph's sequences, 0xFF ends the glyph.
bool ParsePsf2Table(const std::uint8_t* p, const std::uint8_t* end, PsfFont& font, std::string& error)
{
    for (int glyph = 0; glyph < font.GlyphCount; ++glyph) {
        bool inSequences = false;
        for (;;) {
            if (p >= end) {
                error = "the Unicode table ends early";
                return false;
            }
            if (*p == 0xFF) {
                ++p;
                break;
            }
            if (*p == 0xFE) {
                inSequences = true;
                ++p;
                continue;
            }
            char32_t codePoint = 0;
            if (!DecodeUtf8(p, end, codePoint)) {
                error = "the Unicode table holds malformed UTF-8";
                return false;
            }
            if (!inSequences) MapCodePoint(font, codePoint, glyph);
        }
    }
    return true;
}

}  // namespace

bool PsfFont::Pixel(int glyph, int x, int y) const
{
    if (glyph < 0 || glyph >= GlyphCount || x < 0 || x >= Width || y < 0 || y >= Height) return false;
    std::size_t row = (static_cast<std::size_t>(glyph) * Height + y) * BytesPerRow;
    return (Glyphs[row + x / 8] >> (7 - x % 8)) & 1;
}

bool ParsePsf(const std::uint8_t* bytes, std::size_t size, PsfFont& font, std::string& error)
{
    font = PsfFont{};
    const std::uint8_t* end = bytes + size;
    const std::uint8_t* glyphs = nullptr;
    std::size_t glyphBytes = 0;
    bool psf1 = false;

    if (size >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        psf1 = true;
        std::uint8_t mode = bytes[2];
        font.Width = 8;
        font.Height = bytes[3];
        font.BytesPerRow = 1;
        font.GlyphCount = (mode & 0x01) ? 512 : 256;
        font.HasUnicodeTable = (mode & 0x06) != 0;
        glyphs = bytes + 4;
        glyphBytes = static_cast<std::size_t>(font.Height);
    } else if (size >= 32 && Le32(bytes) == 0x864AB572) {
        std::uint32_t headerSize = Le32(bytes + 8);
        std::uint32_t flags = Le32(bytes + 12);
        std::uint32_t length = Le32(bytes + 16);
        std::uint32_t charSize = Le32(bytes + 20);
        std::uint32_t height = Le32(bytes + 24);
        std::uint32_t width = Le32(bytes + 28);
        if (width == 0 || height == 0 || width > 64 || height > 64 || length == 0 || length > 65536 ||
            charSize != height * ((width + 7) / 8) || headerSize < 32 || headerSize > size) {
            error = "the PSF2 header is not valid";
            return false;
        }
        font.Width = static_cast<int>(width);
        font.Height = static_cast<int>(height);
        font.BytesPerRow = static_cast<int>((width + 7) / 8);
        font.GlyphCount = static_cast<int>(length);
        font.HasUnicodeTable = (flags & 1) != 0;
        glyphs = bytes + headerSize;
        glyphBytes = charSize;
    } else {
        error = "not a PSF font";
        return false;
    }
    if (font.Height == 0) {
        error = "the font's glyphs have no height";
        return false;
    }
    std::size_t total = glyphBytes * static_cast<std::size_t>(font.GlyphCount);
    if (static_cast<std::size_t>(end - glyphs) < total) {
        error = "the font's glyphs end early";
        return false;
    }
    font.Glyphs.assign(glyphs, glyphs + total);
    if (!font.HasUnicodeTable) return true;
    const std::uint8_t* table = glyphs + total;
    return psf1 ? ParsePsf1Table(table, end, font, error) : ParsePsf2Table(table, end, font, error);
}

bool ReadPsfFile(const std::string& path, PsfFont& font, std::string& error)
{
    errno = 0;
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot read font " + path + ": " + std::strerror(errno ? errno : ENOENT);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[16384];
    for (;;) {
        int n = gzread(file, buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            error = "cannot read font " + path + ": " +
                    (code == Z_ERRNO ? std::strerror(errno) : std::string(message ? message : "read error"));
            gzclose(file);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > (16u << 20)) {
            gzclose(file);
            error = "cannot read font " + path + ": too large for a console font";
            return false;
        }
    }
    gzclose(file);
    std::string why;
    if (!ParsePsf(bytes.data(), bytes.size(), font, why)) {
        error = "cannot use font " + path + ": " + why;
        return false;
    }
    return true;
}

bool ParseExtraGlyphs(const std::string& text, ExtraGlyphTable& table, std::string& error)
{
    table.clear();
    std::size_t pos = 0;
    int lineNumber = 0;
    bool open = false;
    char32_t current = 0;
    ExtraGlyph glyph;
    auto finish = [&]() -> bool {
        if (!open) return true;
        if (glyph.Height == 0) {
            error = "glyph before line " + std::to_string(lineNumber) + " has no rows";
            return false;
        }
        table[current] = glyph;
        open = false;
        return true;
    };
    while (pos <= text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNumber;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (line.empty() || line[0] == '%') continue;
        if (line.rfind("U+", 0) == 0) {
            if (!finish()) return false;
            char* after = nullptr;
            unsigned long value = std::strtoul(line.c_str() + 2, &after, 16);
            if (after == line.c_str() + 2 || value == 0 || value > 0x10FFFF) {
                error = "line " + std::to_string(lineNumber) + ": bad code point";
                return false;
            }
            current = static_cast<char32_t>(value);
            glyph = ExtraGlyph{};
            open = true;
            continue;
        }
        if (!open || line.size() != 8 || line.find_first_not_of("#.") != std::string::npos) {
            error = "line " + std::to_string(lineNumber) + ": expected a row of 8 '#' or '.'";
            return false;
        }
        if (glyph.Height == static_cast<int>(glyph.Rows.size())) {
            error = "line " + std::to_string(lineNumber) + ": glyph too high";
            return false;
        }
        std::uint8_t bits = 0;
        for (int x = 0; x < 8; ++x)
            if (line[static_cast<std::size_t>(x)] == '#') bits = static_cast<std::uint8_t>(bits | 0x80 >> x);
        glyph.Rows[static_cast<std::size_t>(glyph.Height++)] = bits;
    }
    return finish();
}

bool BuildCodePageFont(const PsfFont& font, const ExtraGlyphTable& extras, bool extrasFirst, CodePageFont& out,
                       std::vector<int>& missing, std::string& error)
{
    missing.clear();
    if (font.Width != 8) {
        error = "the font is " + std::to_string(font.Width) + " pixels wide; the VGA needs 8";
        return false;
    }
    if (font.Height < 1 || font.Height > static_cast<int>(out.Rows[0].size())) {
        error = "the font is " + std::to_string(font.Height) + " pixels high; at most 32 fit a cell";
        return false;
    }
    out = CodePageFont{};
    out.Height = font.Height;
    for (int code = 0; code < 256; ++code) {
        auto& rows = out.Rows[static_cast<std::size_t>(code)];
        auto extra = extras.find(Cp437ToUnicode[static_cast<std::size_t>(code)]);
        bool haveExtra = extra != extras.end() && extra->second.Height == font.Height;
        if (haveExtra && extrasFirst) {
            rows = extra->second.Rows;
            continue;
        }
        int glyph = -1;
        if (font.HasUnicodeTable) {
            auto found = font.GlyphOfCodePoint.find(Cp437ToUnicode[static_cast<std::size_t>(code)]);
            if (found != font.GlyphOfCodePoint.end()) glyph = found->second;
        } else if (code < font.GlyphCount) {
            glyph = code;
        }
        if (glyph >= 0) {
            for (int y = 0; y < font.Height; ++y)
                rows[static_cast<std::size_t>(y)] = font.Glyphs[static_cast<std::size_t>(glyph * font.Height + y)];
            continue;
        }
        if (haveExtra) {
            rows = extra->second.Rows;
            continue;
        }
        if (code != 0 && code != 32 && code != 255) missing.push_back(code);
    }
    return true;
}

const ExtraGlyphTable& BuiltInExtraGlyphs()
{
    static const ExtraGlyphTable Table = [] {
        ExtraGlyphTable parsed;
        std::string error;
        // The table is checked by the tests; a broken one leaves the glyphs blank.
        if (!ParseExtraGlyphs(std::string(reinterpret_cast<const char*>(Font8x8Extra), Font8x8ExtraSize), parsed,
                              error))
            parsed.clear();
        return parsed;
    }();
    return Table;
}

namespace {

bool LoadFont(const char* setting, const char* defaultPath, int expectedHeight, CodePageFont& out, std::string& error)
{
    const char* chosen = std::getenv(setting);
    std::string path = chosen && *chosen ? chosen : defaultPath;
    PsfFont font;
    if (!ReadPsfFile(path, font, error)) return false;
    std::vector<int> missing;
    std::string why;
    if (!BuildCodePageFont(font, BuiltInExtraGlyphs(), path == DefaultFont8Path, out, missing, why)) {
        error = "cannot use font " + path + ": " + why;
        return false;
    }
    if (out.Height != expectedHeight) {
        error = "cannot use font " + path + " (" + setting + "): it is " + std::to_string(out.Height) +
                " pixels high; this mode needs " + std::to_string(expectedHeight);
        return false;
    }
    return true;
}

}  // namespace

bool LoadFont16(CodePageFont& font, std::string& error)
{
    return LoadFont("ZOLTA_FONT16", DefaultFont16Path, 16, font, error);
}

bool LoadFont8(CodePageFont& font, std::string& error)
{
    return LoadFont("ZOLTA_FONT8", DefaultFont8Path, 8, font, error);
}
