// Renders a screen file (raw character/attribute cells, 80 columns) to a PNG with the VGA
// 8x16 console font in 9-dot cells, for looking at the artwork.
//   zltscreens_render <screen.bin> <out.png> [rows]
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/backend/tables.h"
#include "platform/display/attribute.h"

namespace {

struct Font {
    int Height = 16;
    std::vector<std::uint8_t> Glyphs;          // 256 or 512 glyphs, Height bytes each
    std::map<char32_t, int> GlyphOfCodePoint;  // from the font's Unicode table
};

bool LoadFont(const char* path, Font& font)
{
    gzFile in = gzopen(path, "rb");
    if (!in) return false;
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[4096];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
    gzclose(in);
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) return false;  // PSF1 only
    int mode = data[2];
    font.Height = data[3];
    int count = (mode & 1) ? 512 : 256;
    std::size_t glyphBytes = static_cast<std::size_t>(count) * font.Height;
    font.Glyphs.assign(data.begin() + 4, data.begin() + 4 + glyphBytes);
    if (mode & 2) {
        std::size_t p = 4 + glyphBytes;
        for (int g = 0; g < count && p + 1 < data.size(); ++g) {
            while (p + 1 < data.size()) {
                std::uint16_t u = static_cast<std::uint16_t>(data[p] | data[p + 1] << 8);
                p += 2;
                if (u == 0xFFFF) break;
                if (u == 0xFFFE) continue;
                font.GlyphOfCodePoint.emplace(u, g);
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s screen.bin out.png [rows]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> cells((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int rows = argc > 3 ? std::stoi(argv[3]) : static_cast<int>(cells.size() / 160);
    if (cells.size() < static_cast<std::size_t>(rows) * 160) cells.resize(static_cast<std::size_t>(rows) * 160, 0);
    Font font;
    if (!LoadFont("/usr/share/consolefonts/default8x16.psf.gz", font)) {
        std::fprintf(stderr, "cannot read the console font\n");
        return 1;
    }
    const int cellWidth = 9, cellHeight = font.Height;
    const int width = 80 * cellWidth, height = rows * cellHeight;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < 80; ++col) {
            std::uint8_t ch = cells[(row * 80 + col) * 2];
            std::uint8_t attr = cells[(row * 80 + col) * 2 + 1];
            auto found = font.GlyphOfCodePoint.find(Cp437ToUnicode[ch]);
            int glyph = found != font.GlyphOfCodePoint.end() ? found->second : ch;
            // Blinking cells in their visible phase.
            const display::CellColours colours = display::ColoursOf(attr, false, true, true);
            std::uint32_t fg = VgaPalette[colours.Foreground], bg = VgaPalette[colours.Background];
            for (int y = 0; y < cellHeight; ++y) {
                std::uint8_t bits = font.Glyphs[static_cast<std::size_t>(glyph) * cellHeight + y];
                for (int x = 0; x < cellWidth; ++x) {
                    bool on = x < 8 ? (bits >> (7 - x)) & 1 : (ch >= 0xC0 && ch <= 0xDF && (bits & 1));
                    std::uint32_t c = on ? fg : bg;
                    std::size_t p = (static_cast<std::size_t>(row * cellHeight + y) * width + col * cellWidth + x) * 3;
                    rgb[p] = static_cast<std::uint8_t>(c >> 16);
                    rgb[p + 1] = static_cast<std::uint8_t>(c >> 8);
                    rgb[p + 2] = static_cast<std::uint8_t>(c);
                }
            }
        }
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, &rgb[static_cast<std::size_t>(y) * width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return 0;
}
