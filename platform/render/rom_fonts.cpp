#include "platform/render/rom_fonts.h"

#include <fcntl.h>
#include <ft2build.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend/tables.h"
#include "platform/display/quoted_name.h"

using backend::Cp437ToUnicode;

namespace render {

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

namespace {

// The most a font file holds, and the most it unpacks to: far beyond any console or outline font
// a text cell can use.
constexpr std::size_t MaxFontBytes = std::size_t{32} << 20;

const char* KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode)) return "is a directory";
    if (S_ISFIFO(mode)) return "is a FIFO";
    if (S_ISSOCK(mode)) return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    return "is not a regular file";
}

// The bytes of a font file, gunzipped when it is gzip-compressed; why says what went wrong. The
// file is opened as every other file is: without blocking (a FIFO or a device named by mistake
// would hold the program before any window opens), and kept only when it is a regular file.
bool ReadFontBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why)
{
    int fd;
    do {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        why = std::strerror(errno);
        close(fd);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        why = std::string("it ") + KindOfFile(status.st_mode) + ", not a font file";
        close(fd);
        return false;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > MaxFontBytes) {
        why = "too large for a font (" + std::to_string(status.st_size) + " bytes; at most " +
              std::to_string(MaxFontBytes >> 20) + " MiB)";
        close(fd);
        return false;
    }
    gzFile file = gzdopen(fd, "rb");
    if (!file) {
        why = std::strerror(errno ? errno : ENOMEM);
        close(fd);
        return false;
    }
    bytes.clear();
    std::uint8_t buffer[16384];
    for (;;) {
        int n = gzread(file, buffer, sizeof buffer);
        if (n < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            why = code == Z_ERRNO ? std::strerror(errno) : std::string(message ? message : "read error");
            gzclose(file);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > MaxFontBytes) {
            gzclose(file);
            why = "too large for a font (it unpacks to more than " + std::to_string(MaxFontBytes >> 20) + " MiB)";
            return false;
        }
    }
    gzclose(file);
    return true;
}

bool IsPsf(const std::vector<std::uint8_t>& bytes)
{
    return (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) ||
           (bytes.size() >= 4 && Le32(bytes.data()) == 0x864AB572);
}

bool Blank(int code) { return code == 0 || code == 32 || code == 255; }

// The fonts-pc faces (their families are named "Px ...") give the Unicode Greek letters and
// signs glyphs of their own; the ROM's shapes of these codes sit under other code points of the
// same face, which are asked for first. A face without them keeps what the letters have.
struct RomShape {
    std::uint8_t Code;
    char32_t CodePoint;
};
constexpr RomShape RomShapes[] = {
    {0xE0, 0x0251}, {0xE2, 0x1D26}, {0xE3, 0x1D28}, {0xE4, 0x2211}, {0xE5, 0x01A1}, {0xE7, 0x1D1B},
    {0xE8, 0x0278}, {0xE9, 0x03F4}, {0xEA, 0x2126}, {0xED, 0x2205}, {0xEE, 0x2208},
};

bool IsRomFace(FT_Face face) { return face->family_name && std::strncmp(face->family_name, "Px ", 3) == 0; }

// The face's glyph for a code: through its ROM shape's code point in a ROM face, else through the
// code's own code point.
FT_UInt GlyphOfCode(FT_Face face, bool romFace, int code)
{
    if (romFace)
        for (const RomShape& shape : RomShapes)
            if (shape.Code == code)
                if (FT_UInt glyph = FT_Get_Char_Index(face, shape.CodePoint)) return glyph;
    return FT_Get_Char_Index(face, Cp437ToUnicode[static_cast<std::size_t>(code)]);
}

// Draws the code page from a face FreeType has opened.
bool DrawOutlineFace(FT_Face face, int pixelSize, CodePageFont& out, std::vector<int>& missing, std::string& error)
{
    if (FT_IS_SCALABLE(face)) {
        int size = pixelSize > 0 ? pixelSize : face->units_per_EM / 100;
        if (size < 1 || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            error = "it cannot be drawn at " + std::to_string(size) + " pixels";
            return false;
        }
    } else if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) {
        error = "it has no size to draw";
        return false;
    }
    const FT_Size_Metrics& metrics = face->size->metrics;
    const int ascender = static_cast<int>(metrics.ascender >> 6);
    const int height = ascender - static_cast<int>(metrics.descender >> 6);
    const int width = static_cast<int>((metrics.max_advance + 32) >> 6);
    if (width < 1 || width > CodePageFont::MaxWidth || height < 1 || height > CodePageFont::MaxHeight) {
        error = "its cells are " + std::to_string(width) + "x" + std::to_string(height) + " pixels; at most " +
                std::to_string(CodePageFont::MaxWidth) + "x" + std::to_string(CodePageFont::MaxHeight) + " fit";
        return false;
    }
    out = CodePageFont{};
    out.Width = width;
    out.Height = height;
    const bool romFace = IsRomFace(face);
    for (int code = 0; code < 256; ++code) {
        FT_UInt glyph = GlyphOfCode(face, romFace, code);
        // Unhinted: the outlines of a ROM font lie on whole pixels at their native size already.
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO) != 0) {
            if (!Blank(code)) missing.push_back(code);
            continue;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        auto& rows = out.Rows[static_cast<std::size_t>(code)];
        for (unsigned j = 0; j < bitmap.rows; ++j) {
            int y = ascender - face->glyph->bitmap_top + static_cast<int>(j);
            if (y < 0 || y >= height) continue;  // past the cell, as the MDA's Y is
            const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(j) * bitmap.pitch;
            for (unsigned i = 0; i < bitmap.width; ++i) {
                int x = face->glyph->bitmap_left + static_cast<int>(i);
                if (x < 0 || x >= width) continue;
                bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO   ? ((line[i / 8] >> (7 - i % 8)) & 1) != 0
                           : bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ? line[i] >= 128
                                                                     : false;
                if (set) rows[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(0x8000 >> x);
            }
        }
    }
    return true;
}

// label: the font's path, with the variable that named it when one did.
bool DrawOutlineBytes(const std::vector<std::uint8_t>& bytes, const std::string& label, int pixelSize,
                      CodePageFont& out, std::vector<int>& missing, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "cannot use font " + label + ": FreeType does not start";
        return false;
    }
    FT_Face face = nullptr;
    bool ok = false;
    std::string why;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
        why = "neither a PSF nor an outline font FreeType reads";
    } else {
        ok = DrawOutlineFace(face, pixelSize, out, missing, why);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!ok) error = "cannot use font " + label + ": " + why;
    return ok;
}

bool ReadLabelledFontBytes(const std::string& path, const std::string& label, std::vector<std::uint8_t>& bytes,
                           std::string& error)
{
    std::string why;
    if (ReadFontBytes(path, bytes, why)) return true;
    error = "cannot read font " + label + ": " + why;
    return false;
}

}  // namespace

bool ReadPsfFile(const std::string& path, PsfFont& font, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadLabelledFontBytes(path, display::QuotedName(path), bytes, error)) return false;
    std::string why;
    if (!ParsePsf(bytes.data(), bytes.size(), font, why)) {
        error = "cannot use font " + display::QuotedName(path) + ": " + why;
        return false;
    }
    return true;
}

bool BuildCodePageFont(const PsfFont& font, CodePageFont& out, std::vector<int>& missing, std::string& error)
{
    missing.clear();
    if (font.Width < 1 || font.Width > CodePageFont::MaxWidth) {
        error = "the font is " + std::to_string(font.Width) + " pixels wide; at most " +
                std::to_string(CodePageFont::MaxWidth) + " fit a cell";
        return false;
    }
    if (font.Height < 1 || font.Height > CodePageFont::MaxHeight) {
        error = "the font is " + std::to_string(font.Height) + " pixels high; at most " +
                std::to_string(CodePageFont::MaxHeight) + " fit a cell";
        return false;
    }
    out = CodePageFont{};
    out.Width = font.Width;
    out.Height = font.Height;
    for (int code = 0; code < 256; ++code) {
        int glyph = -1;
        if (font.HasUnicodeTable) {
            auto found = font.GlyphOfCodePoint.find(Cp437ToUnicode[static_cast<std::size_t>(code)]);
            if (found != font.GlyphOfCodePoint.end()) glyph = found->second;
        } else if (code < font.GlyphCount) {
            glyph = code;
        }
        if (glyph < 0) {
            if (!Blank(code)) missing.push_back(code);
            continue;
        }
        auto& rows = out.Rows[static_cast<std::size_t>(code)];
        for (int y = 0; y < font.Height; ++y)
            for (int x = 0; x < font.Width; ++x)
                if (font.Pixel(glyph, x, y))
                    rows[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(0x8000 >> x);
    }
    return true;
}

bool ReadOutlineFont(const std::string& path, int pixelSize, CodePageFont& out, std::vector<int>& missing,
                     std::string& error)
{
    missing.clear();
    std::vector<std::uint8_t> bytes;
    if (!ReadLabelledFontBytes(path, display::QuotedName(path), bytes, error)) return false;
    return DrawOutlineBytes(bytes, path, pixelSize, out, missing, error);
}

namespace {

// A font a setting names; variable (or "") is the environment variable that holds it, named in
// the errors beside the file.
bool ReadNamedFont(const std::string& setting, const std::string& variable, CodePageFont& out, std::string& error)
{
    // "name:16": a size after the last colon, when all of it is digits.
    std::string path = setting;
    int pixelSize = 0;
    std::size_t colon = setting.rfind(':');
    const std::size_t digits = colon == std::string::npos ? 0 : setting.size() - colon - 1;
    if (digits >= 1 && digits <= 3 && setting.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        path = setting.substr(0, colon);
        pixelSize = std::atoi(setting.c_str() + colon + 1);
    }
    const std::string label =
        variable.empty() ? display::QuotedName(path) : display::QuotedName(path) + " (" + variable + ")";
    std::vector<std::uint8_t> bytes;
    if (!ReadLabelledFontBytes(path, label, bytes, error)) return false;
    std::vector<int> missing;
    if (!IsPsf(bytes)) return DrawOutlineBytes(bytes, label, pixelSize, out, missing, error);
    PsfFont font;
    std::string why;
    if (pixelSize != 0) {
        why = "a PSF font has one size; drop the \":" + std::to_string(pixelSize) + "\"";
    } else if (ParsePsf(bytes.data(), bytes.size(), font, why) && BuildCodePageFont(font, out, missing, why)) {
        return true;
    }
    error = "cannot use font " + label + ": " + why;
    return false;
}

}  // namespace

bool ReadFontSetting(const std::string& setting, CodePageFont& out, std::string& error)
{
    return ReadNamedFont(setting, "", out, error);
}

bool FitFontToCell(CodePageFont& font, int cellWidth, int cellHeight, std::string& error)
{
    if (font.Height != cellHeight || (font.Width != cellWidth && !(font.Width == 8 && cellWidth == 9))) {
        error = "its cells are " + std::to_string(font.Width) + "x" + std::to_string(font.Height) +
                " pixels; this mode's are " + std::to_string(cellWidth) + "x" + std::to_string(cellHeight) +
                (cellWidth == 9 ? " (or 8x" + std::to_string(cellHeight) + ")" : "");
        return false;
    }
    if (font.Width == cellWidth) return true;
    // The 9th dot as the renderer adds it to 8-dot fonts, drawn once into the glyphs.
    for (int code = 0; code < font.Glyphs; ++code)
        for (auto& row : font.Rows[static_cast<std::size_t>(code)]) row = render::WithNinthDot(code, row);
    font.Width = cellWidth;
    return true;
}

namespace {

constexpr TextModeLayout Vga25{9, 16, "Px_IBM_VGA9.ttf", "Px IBM VGA9", "fonts-pc", "ZOLTA_FONT16", true};
constexpr TextModeLayout Ega25{8, 14, "Px_IBM_EGA8.ttf", "Px IBM EGA8", "fonts-pc", "ZOLTA_FONT14", true};
constexpr TextModeLayout Cga25{8, 8, "Px_IBM_CGA.ttf", "Px IBM CGA", "fonts-pc", "ZOLTA_FONT8", false};
constexpr TextModeLayout Mono25{9, 14, "Px_IBM_MDA.ttf", "Px IBM MDA", "fonts-pc", "ZOLTA_FONT14", false};
// 80x50: the BIOS's 8x8 font, as the EGA and VGA BIOS load it, in the adapter's own dot clock.
constexpr TextModeLayout Nine50{9, 8, "Px_IBM_BIOS.ttf", "Px IBM BIOS", "fonts-pc-extra", "ZOLTA_FONT8", false};
constexpr TextModeLayout Eight50{8, 8, "Px_IBM_BIOS.ttf", "Px IBM BIOS", "fonts-pc-extra", "ZOLTA_FONT8", false};

// The path of a file fc-list lists for a family, the one named fileName if there are several.
std::string AskFontconfig(const char* family, const std::string& fileName)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string pattern = family;
    char* arguments[] = {const_cast<char*>("fc-list"), const_cast<char*>("--format"), const_cast<char*>("%{file}\n"),
                         pattern.data(), nullptr};
    pid_t child = -1;
    int spawned = posix_spawnp(&child, "fc-list", &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0) {
                output.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    close(pipeEnds[0]);
    std::string first;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        start = end + 1;
        if (line.empty() || access(line.c_str(), R_OK) != 0) continue;
        std::size_t slash = line.rfind('/');
        if (line.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, fileName) == 0) return line;
        if (first.empty()) first = line;
    }
    return first;
}

}  // namespace

const TextModeLayout& LayoutOf(Adapter adapter, int rows)
{
    const bool fifty = rows == 50;
    switch (adapter) {
    case Adapter::Vga: return fifty ? Nine50 : Vga25;
    case Adapter::Ega: return fifty ? Eight50 : Ega25;
    case Adapter::Cga: return fifty ? Eight50 : Cga25;
    case Adapter::Monochrome: return fifty ? Nine50 : Mono25;
    }
    return Vga25;
}

bool FindLayoutFont(const TextModeLayout& layout, const std::string& fontDirectory, std::string& path,
                    std::string& error)
{
    path = fontDirectory + "/" + layout.FontFile;
    if (access(path.c_str(), R_OK) == 0) return true;
    path = AskFontconfig(layout.FontFamily, layout.FontFile);
    if (!path.empty()) return true;
    error = std::string("the window's font ") + layout.FontFile +
            " is not installed: it comes with the Debian package " + layout.Package + " (apt-get install " +
            layout.Package + "); or name another font in " + layout.Setting;
    return false;
}

bool LoadLayoutFont(const TextModeLayout& layout, CodePageFont& font, std::string& error)
{
    const char* chosen = std::getenv(layout.Setting);
    std::string why;
    if (chosen && *chosen) {
        if (!ReadNamedFont(chosen, layout.Setting, font, error)) return false;
        if (!FitFontToCell(font, layout.CellWidth, layout.CellHeight, why)) {
            error = std::string("cannot use font ") + display::QuotedName(chosen) + " (" + layout.Setting + "): " + why;
            return false;
        }
        return true;
    }
    std::string path;
    if (!FindLayoutFont(layout, PcFontDirectory, path, error)) return false;
    std::vector<int> missing;
    if (!ReadOutlineFont(path, 0, font, missing, error)) return false;
    if (!FitFontToCell(font, layout.CellWidth, layout.CellHeight, why)) {
        error = "cannot use font " + display::QuotedName(path) + ": " + why;
        return false;
    }
    return true;
}

}  // namespace render
