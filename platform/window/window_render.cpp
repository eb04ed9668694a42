#include "platform/window/window_render.h"

#include <algorithm>
#include <cstring>

#include "platform/render/png_writer.h"

namespace window {

namespace {

render::CellView CellViewOf(const ScreenView& view)
{
    render::CellView cells;
    cells.Cells = view.Cells;
    cells.Columns = ScreenColumns;
    cells.Rows = view.Rows;
    cells.Font = view.Font;
    cells.CellWidth = view.CellWidth;
    cells.Palette = view.Palette;
    cells.Monochrome = view.Monochrome;
    cells.BlinkOn = view.BlinkOn;
    cells.BlinkEnabled = view.BlinkEnabled;
    cells.CursorOn = view.CursorOn;
    cells.CursorEmulation = view.CursorEmulation;
    cells.Cursor = view.Cursor;
    return cells;
}

}  // namespace

void RenderCell(const ScreenView& view, RgbImage& image, int column, int row)
{
    render::DrawCell(CellViewOf(view), image, column, row);
}

void RenderScreen(const ScreenView& view, RgbImage& image) { render::DrawCells(CellViewOf(view), image); }

DisplayArea FitDisplayArea(int windowWidth, int windowHeight, int imageWidth, int imageHeight, bool squarePixels)
{
    DisplayArea area;
    // The shape of the area: the 4:3 screen, or the image's own.
    const long shapeWidth = squarePixels && imageWidth > 0 && imageHeight > 0 ? imageWidth : 4;
    const long shapeHeight = squarePixels && imageWidth > 0 && imageHeight > 0 ? imageHeight : 3;
    area.Width = windowWidth;
    area.Height = static_cast<int>(windowWidth * shapeHeight / shapeWidth);
    if (area.Height > windowHeight) {
        area.Height = windowHeight;
        area.Width = static_cast<int>(windowHeight * shapeWidth / shapeHeight);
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

bool CellAtPixel(const DisplayArea& area, int rows, int x, int y, int& column, int& row)
{
    if (area.Width <= 0 || area.Height <= 0 || x < area.X || y < area.Y || x >= area.X + area.Width ||
        y >= area.Y + area.Height)
        return false;
    column = static_cast<int>(static_cast<std::int64_t>(x - area.X) * ScreenColumns / area.Width) + 1;
    row = static_cast<int>(static_cast<std::int64_t>(y - area.Y) * rows / area.Height) + 1;
    return true;
}

namespace {

// The steps of one axis: imageSize pixels, each repeated factor times, resampled to areaSize.
std::vector<ImageScaler::Step> ScaleSteps(int areaSize, int imageSize, int factor)
{
    std::vector<ImageScaler::Step> steps(static_cast<std::size_t>(std::max(areaSize, 0)));
    const std::int64_t scaled = static_cast<std::int64_t>(imageSize) * factor;
    for (int i = 0; i < areaSize; ++i) {
        // The centre of window pixel i in the scaled image, in 1/256 pixels, less half a pixel.
        std::int64_t at = ((2 * static_cast<std::int64_t>(i) + 1) * scaled * 256) / (2 * areaSize) - 128;
        if (at < 0) at = 0;
        std::int64_t whole = at / 256;
        if (whole > scaled - 1) whole = scaled - 1;
        std::int64_t next = std::min<std::int64_t>(whole + 1, scaled - 1);
        ImageScaler::Step& step = steps[static_cast<std::size_t>(i)];
        step.First = static_cast<int>(whole / factor);
        step.Second = static_cast<int>(next / factor);
        step.Weight = step.Second == step.First ? 0 : static_cast<int>(at % 256);
    }
    return steps;
}

// The window pixels [first, last] of an axis whose steps reach image pixels [from, to).
bool StepRange(const std::vector<ImageScaler::Step>& steps, int from, int to, int& first, int& last)
{
    first = -1;
    last = -1;
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const ImageScaler::Step& s = steps[static_cast<std::size_t>(i)];
        bool reaches = (s.First >= from && s.First < to) || (s.Weight > 0 && s.Second >= from && s.Second < to);
        if (!reaches) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first >= 0;
}

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight)
{
    if (weight == 0 || a == b) return a;
    const std::uint32_t keep = static_cast<std::uint32_t>(256 - weight), take = static_cast<std::uint32_t>(weight);
    const std::uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * take) >> 8) & 0xFF00FF;
    const std::uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * take) >> 8) & 0x00FF00;
    return redBlue | green;
}

}  // namespace

void PrepareScaler(const DisplayArea& area, int imageWidth, int imageHeight, ImageScaler& scaler)
{
    scaler.Area = area;
    scaler.ImageWidth = imageWidth;
    scaler.ImageHeight = imageHeight;
    scaler.Columns = ScaleSteps(area.Width, imageWidth, area.ScaleX);
    scaler.Rows = ScaleSteps(area.Height, imageHeight, area.ScaleY);
}

PixelRect ScaleInto(const ImageScaler& scaler, const RgbImage& image, const PixelRect& part, std::uint32_t* window,
                    int pitch)
{
    int left, right, top, bottom;
    if (image.Width != scaler.ImageWidth || image.Height != scaler.ImageHeight ||
        !StepRange(scaler.Columns, part.X, part.X + part.Width, left, right) ||
        !StepRange(scaler.Rows, part.Y, part.Y + part.Height, top, bottom))
        return {};
    const ImageScaler::Step* previous = nullptr;
    for (int v = top; v <= bottom; ++v) {
        const ImageScaler::Step& row = scaler.Rows[static_cast<std::size_t>(v)];
        std::uint32_t* out = window + static_cast<std::ptrdiff_t>(scaler.Area.Y + v) * pitch + scaler.Area.X;
        // Rows that draw from the same image rows are the same: copied.
        if (previous && previous->First == row.First && previous->Second == row.Second &&
            previous->Weight == row.Weight) {
            std::memcpy(out + left, out - pitch + left, static_cast<std::size_t>(right - left + 1) * sizeof *out);
            continue;
        }
        previous = &row;
        const std::uint32_t* upper = &image.Pixels[static_cast<std::size_t>(row.First) * image.Width];
        const std::uint32_t* lower = &image.Pixels[static_cast<std::size_t>(row.Second) * image.Width];
        for (int u = left; u <= right; ++u) {
            const ImageScaler::Step& column = scaler.Columns[static_cast<std::size_t>(u)];
            const std::uint32_t high = Blend(upper[column.First], upper[column.Second], column.Weight);
            out[u] = row.Weight == 0
                         ? high
                         : Blend(high, Blend(lower[column.First], lower[column.Second], column.Weight), row.Weight);
        }
    }
    return {scaler.Area.X + left, scaler.Area.Y + top, right - left + 1, bottom - top + 1};
}

bool WritePng(const std::string& path, const RgbImage& image, std::string& error)
{
    render::PngOptions options;
    options.Fast = true;
    return render::WritePng(path, image, options, error);
}

}  // namespace window
