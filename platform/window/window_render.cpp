#include "platform/window/window_render.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/backend/tables.h"
#include "platform/display/attribute.h"
#include "platform/display/cursor_shape.h"

void RenderScreen(const ScreenView& view, RgbImage& image)
{
    const CodePageFont& font = *view.Font;
    const int cellWidth = view.NineDotCells ? 9 : 8;
    const int cellHeight = font.Height;
    image.Width = ScreenColumns * cellWidth;
    image.Height = view.Rows * cellHeight;
    image.Pixels.assign(static_cast<std::size_t>(image.Width) * image.Height, 0);

    int cursorFirst = 0, cursorLast = -1;
    bool cursorShown =
        view.CursorOn && view.Cursor.Column >= 1 && view.Cursor.Column <= ScreenColumns && view.Cursor.Row >= 1 &&
        view.Cursor.Row <= view.Rows &&
        display::CursorScanLines(view.Cursor.StartLine, view.Cursor.EndLine, cellHeight, cursorFirst, cursorLast);

    for (int row = 0; row < view.Rows; ++row) {
        for (int column = 0; column < ScreenColumns; ++column) {
            std::size_t offset = (static_cast<std::size_t>(row) * ScreenColumns + column) * 2;
            std::uint8_t ch = view.Cells[offset];
            const display::CellColours colours =
                display::ColoursOf(view.Cells[offset + 1], view.Monochrome, view.BlinkOn, view.BlinkEnabled);
            const std::uint32_t foreground = VgaPalette[colours.Foreground];
            const std::uint32_t background = VgaPalette[colours.Background];
            bool lineGraphic = ch >= 0xC0 && ch <= 0xDF;
            bool cursorCell = cursorShown && column + 1 == view.Cursor.Column && row + 1 == view.Cursor.Row;
            const auto& glyph = font.Rows[ch];
            for (int y = 0; y < cellHeight; ++y) {
                std::uint8_t bits = glyph[static_cast<std::size_t>(y)];
                if (colours.Underline && y == cellHeight - 1) bits = 0xFF;
                bool ninth = view.NineDotCells && lineGraphic && (bits & 1);
                if (colours.Underline && y == cellHeight - 1) ninth = true;
                bool cursorLine = cursorCell && y >= cursorFirst && y <= cursorLast;
                std::uint32_t* out = &image.Pixels[static_cast<std::size_t>(row * cellHeight + y) * image.Width +
                                                   static_cast<std::size_t>(column * cellWidth)];
                for (int x = 0; x < 8; ++x) out[x] = (cursorLine || ((bits >> (7 - x)) & 1)) ? foreground : background;
                if (view.NineDotCells) out[8] = (cursorLine || ninth) ? foreground : background;
            }
        }
    }
}

DisplayArea FitDisplayArea(int windowWidth, int windowHeight, int imageWidth, int imageHeight)
{
    DisplayArea area;
    area.Width = windowWidth;
    area.Height = windowWidth * 3 / 4;
    if (area.Height > windowHeight) {
        area.Height = windowHeight;
        area.Width = windowHeight * 4 / 3;
    }
    area.X = (windowWidth - area.Width) / 2;
    area.Y = (windowHeight - area.Height) / 2;
    if (imageWidth > 0 && imageHeight > 0) {
        area.ScaleX = std::max(1, area.Width / imageWidth);
        area.ScaleY = std::max(1, area.Height / imageHeight);
        area.Exact = area.ScaleX * imageWidth == area.Width && area.ScaleY * imageHeight == area.Height;
    }
    return area;
}

namespace {

struct PngTarget {
    std::FILE* File = nullptr;
    std::string Error;
};

void PngError(png_structp png, png_const_charp message)
{
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    target->Error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

}  // namespace

bool WritePng(const std::string& path, const RgbImage& image, std::string& error)
{
    PngTarget target;
    target.File = std::fopen(path.c_str(), "wb");
    if (!target.File) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(target.File);
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(image.Width) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(target.File);
        error = "cannot write " + path + ": " + target.Error;
        return false;
    }
    png_init_io(png, target.File);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Flat colour areas compress well without filters; this keeps a frame cheap to write.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            std::uint32_t p = image.At(x, y);
            row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(target.File) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
