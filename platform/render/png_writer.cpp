/*
 * Encodes an image to PNG bytes in memory and, for WritePng, puts the finished bytes in a file.
 * Both kinds of image end as a Source that Encode takes through Prepare, where sizes, palette,
 * text and the row buffer are checked and built, and then Emit, where libpng runs. An RGB image of
 * few colours is first turned into an indexed one. The split matters because libpng reports errors
 * by a long jump: whatever owns memory lives in Encode's frame, outside the jump. PngTarget
 * carries the output and any failure back from the callbacks.
 */
#include "platform/render/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "platform/display/quoted_name.h"
#include "platform/display/utf8.h"

namespace render {

// The out parameters are written only on success.
bool PngSize(int width, int height, const PngOptions& options, int& outWidth, int& outHeight, std::string& error)
{
    if (options.Scale < 1 || options.Scale > MaxScale) {
        error = "a scale of " + std::to_string(options.Scale) + "; it is 1 to " + std::to_string(MaxScale);
        return false;
    }
    if (width < 1 || height < 1) {
        error = "an empty image";
        return false;
    }
    // Taken to 64 bits before multiplying, so a large image is measured and refused instead of
    // wrapping round.
    const std::int64_t scaledWidth = static_cast<std::int64_t>(width) * options.Scale;
    // With LegacyAspect, 400 rows become (4800 + 5) / 10 = 480, and 401 become 481.
    std::int64_t scaledHeight = static_cast<std::int64_t>(height) * options.Scale;
    // 1.2 times the rows, to the nearest row.
    if (options.LegacyAspect) scaledHeight = (scaledHeight * 12 + 5) / 10;
    // Tested after the aspect change, since that can push the height over the limit; the casts to
    // int below rely on it.
    if (scaledWidth > MaxPngSide || scaledHeight > MaxPngSide) {
        error = "an image of " + std::to_string(scaledWidth) + "x" + std::to_string(scaledHeight) +
                " pixels; a PNG of at most " + std::to_string(MaxPngSide) + " on a side is written";
        return false;
    }
    outWidth = static_cast<int>(scaledWidth);
    outHeight = static_cast<int>(scaledHeight);
    return true;
}

namespace {

// The image to encode, either kind: indices with their palette, or 0xRRGGBB.
struct Source {
    int Width = 0, Height = 0;
    // A non-null Indices marks the indexed kind and then needs Palette; otherwise Rgb is read. The
    // pointers borrow from the caller's image, which must outlive the encoding.
    const std::uint8_t* Indices = nullptr;
    const std::vector<std::uint32_t>* Palette = nullptr;
    const std::uint32_t* Rgb = nullptr;
};

// Handed to libpng twice, as the error pointer for PngError and as the output pointer for
// PngAppend.
struct PngTarget {
    std::vector<std::uint8_t>* Bytes = nullptr;
    bool OutOfMemory = false;  // no exception may cross libpng's frames: noted, and told at the end
    std::string Error;
};

// libpng requires that an error handler does not return, so this jumps to the setjmp in Emit after
// keeping the message.
void PngError(png_structp png, png_const_charp message)
{
    auto* target = static_cast<PngTarget*>(png_get_error_ptr(png));
    target->Error = message ? message : "PNG error";
    png_longjmp(png, 1);
}

// Warnings do not stop the encoding and are dropped.
void PngWarning(png_structp, png_const_charp) {}

void PngAppend(png_structp png, png_bytep data, png_size_t length)
{
    auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
    // Once an append has failed the output has a hole, so later data is ignored and Encode
    // discards the lot.
    if (target->OutOfMemory) return;
    try {
        target->Bytes->insert(target->Bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        target->OutOfMemory = true;
    }
}

// The output is a vector, so there is nothing to flush.
void PngFlush(png_structp) {}

// A text chunk's value: control characters other than the line end become spaces and bytes
// that are no UTF-8 become "?", so that the chunk is valid whatever a file's fields hold.
std::string CleanText(const std::string& text, bool& ascii)
{
    std::string out;
    // Describes the result, not the input: text whose only bad bytes became "?" still counts as
    // ASCII.
    ascii = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            out += (c < 0x20 && c != '\n') || c == 0x7F ? ' ' : static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const std::size_t length = display::DecodeUtf8(std::string_view(text).substr(i), codePoint);
        // Steps over a single byte, so decoding resumes at the next one and valid characters after
        // a bad byte are kept.
        if (length == 0) {
            out += '?';
            ++i;
            continue;
        }
        ascii = false;
        // The original bytes are copied; the decoded code point served only to find their length.
        out.append(text, i, length);
        i += length;
    }
    return out;
}

// PNG allows palette indices of 1, 2, 4 or 8 bits, so 5 colours take 4 bits and 17 take 8.
int BitDepthFor(std::size_t colours) { return colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8; }

// Everything the encoder hands libpng, made before it starts.
struct Prepared {
    int Width = 0, Height = 0, Depth = 8;
    bool Indexed = false;
    std::vector<png_color> Palette;
    std::vector<std::string> Texts;  // kept alive until the header is written
    // Each chunk holds a pointer into Texts, so Texts must not grow or change once these are
    // filled.
    std::vector<png_text> Chunks;
    std::vector<png_byte> Row;
};

bool Prepare(const Source& source, const PngOptions& options, Prepared& prepared, std::string& error)
{
    // Goes first because it refuses sides below 1, which the pixel count below depends on.
    if (!PngSize(source.Width, source.Height, options, prepared.Width, prepared.Height, error)) return false;
    prepared.Indexed = source.Indices != nullptr;
    // Zero for an RGB image, which makes the palette loop further down do nothing.
    const std::size_t colours = prepared.Indexed ? source.Palette->size() : 0;
    if (prepared.Indexed && (colours < 1 || colours > 256)) {
        error = "a palette of " + std::to_string(colours) + " colours; it has 1 to 256";
        return false;
    }
    const std::size_t pixelCount = static_cast<std::size_t>(source.Width) * static_cast<std::size_t>(source.Height);
    // An index past the palette could also be wider than its depth and spill into its neighbour
    // when packed: 5 in a palette of 4 colours needs three bits where two are kept.
    if (prepared.Indexed)
        for (std::size_t i = 0; i < pixelCount; ++i)
            if (source.Indices[i] >= colours) {
                error = "a pixel of colour " + std::to_string(source.Indices[i]) + " in a palette of " +
                        std::to_string(colours);
                return false;
            }
    prepared.Depth = prepared.Indexed ? BitDepthFor(colours) : 8;
    // Rounded up to whole bytes: 721 pixels of 4 bits take (2884 + 7) / 8 = 361 bytes. RGB takes
    // three bytes a pixel.
    prepared.Row.resize(
        prepared.Indexed ? (static_cast<std::size_t>(prepared.Width) * static_cast<std::size_t>(prepared.Depth) + 7) / 8
                         : static_cast<std::size_t>(prepared.Width) * 3);
    for (std::size_t i = 0; i < colours; ++i) {
        const std::uint32_t c = (*source.Palette)[i];
        prepared.Palette.push_back(
            {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
    }
    const std::pair<const char*, const std::string*> fields[] = {{"Title", &options.Title},
                                                                 {"Author", &options.Author},
                                                                 {"Group", &options.Group},
                                                                 {"Software", &options.Software}};
    std::vector<bool> ascii;
    std::vector<const char*> keys;
    for (const auto& [key, value] : fields) {
        // An empty field gets no chunk, so ascii, keys and Texts grow together and share one
        // index.
        if (value->empty()) continue;
        bool plain = true;
        prepared.Texts.push_back(CleanText(*value, plain));
        ascii.push_back(plain);
        keys.push_back(key);
    }
    // A second loop, because adding to Texts can move its strings and leave earlier text pointers
    // dangling. The pointers are taken once the vector has its final size.
    for (std::size_t i = 0; i < prepared.Texts.size(); ++i) {
        png_text chunk{};
        // ASCII text goes into a plain tEXt chunk, whose character set is Latin-1; anything else
        // needs iTXt, which holds UTF-8. Each kind has its own length field.
        chunk.compression = ascii[i] ? PNG_TEXT_COMPRESSION_NONE : PNG_ITXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(keys[i]);
        chunk.text = prepared.Texts[i].data();
        if (ascii[i])
            chunk.text_length = prepared.Texts[i].size();
        else
            chunk.itxt_length = prepared.Texts[i].size();
        prepared.Chunks.push_back(chunk);
    }
    return true;
}

// The pixel rows, each from the source row nearest its centre.
void WriteRows(png_structp png, const Source& source, const PngOptions& options, Prepared& prepared)
{
    const int scale = options.Scale, width = prepared.Width, height = prepared.Height, depth = prepared.Depth;
    const std::int64_t scaledHeight = static_cast<std::int64_t>(source.Height) * scale;
    std::vector<png_byte>& row = prepared.Row;
    int packed = -1;  // the source row the buffer holds
    for (int y = 0; y < height; ++y) {
        // The centre of output row y is y + 1/2, and doubling both sides keeps the sum in
        // integers. With 400 scaled rows stretched to 480, row 2 gives 2000 / 960 = 2 and row 3
        // gives 2800 / 960 = 2, so source row 2 is written twice.
        const std::int64_t scaledRow =
            height == scaledHeight ? y : ((2 * static_cast<std::int64_t>(y) + 1) * scaledHeight) / (2 * height);
        const int from = static_cast<int>(scaledRow / scale);
        // Repeated rows reuse the packed buffer: at a scale of 3 without the aspect change each
        // source row is packed once and written three times.
        if (from != packed) {
            packed = from;
            const std::size_t start = static_cast<std::size_t>(from) * static_cast<std::size_t>(source.Width);
            if (prepared.Indexed) {
                // The general packing below ORs pixels into place, so bits of the previous row
                // must be gone first.
                std::fill(row.begin(), row.end(), png_byte{0});
                const std::uint8_t* in = source.Indices + start;
                const int perByte = 8 / depth;
                if (scale == 1 && depth == 4) {
                    // Sixteen colours at the scale of 1, the common case: two pixels a byte.
                    int x = 0;
                    for (; x + 1 < width; x += 2)
                        row[static_cast<std::size_t>(x / 2)] = static_cast<png_byte>(in[x] << 4 | in[x + 1]);
                    // An odd width leaves one pixel, which takes the high half of the last byte;
                    // the low half is padding.
                    if (x < width) row[static_cast<std::size_t>(x / 2)] = static_cast<png_byte>(in[x] << 4);
                } else {
                    for (int x = 0; x < width; ++x) {
                        const unsigned value = in[x / scale];
                        // PNG puts the leftmost pixel in the highest bits. At depth 2 there are
                        // four to a byte, and x = 1 is shifted by (4 - 1 - 1) * 2 = 4.
                        const int shift = (perByte - 1 - x % perByte) * depth;
                        row[static_cast<std::size_t>(x / perByte)] |= static_cast<png_byte>(value << shift);
                    }
                }
            } else {
                const std::uint32_t* in = source.Rgb + start;
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = in[x / scale];
                    // Written byte by byte as red, green, blue, so the result does not depend on
                    // the host's byte order.
                    png_byte* out = &row[static_cast<std::size_t>(x) * 3];
                    out[0] = static_cast<png_byte>(p >> 16);
                    out[1] = static_cast<png_byte>(p >> 8);
                    out[2] = static_cast<png_byte>(p);
                }
            }
        }
        png_write_row(png, row.data());
    }
}

// libpng's part: nothing here may need its destructor run when libpng's error jumps out.
bool Emit(const Source& source, const PngOptions& options, Prepared& prepared, PngTarget& target)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One exit for both failures: libpng accepts a null handle here, and frees the write structure
    // when only the info structure is lacking.
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        target.Error = "out of memory";
        return false;
    }
    // Must stand before the calls below, since an error in one of them returns here with a
    // non-zero value. png and info are not changed after this point, so they still hold their
    // values for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &target, PngAppend, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(prepared.Width), static_cast<png_uint_32>(prepared.Height),
                 prepared.Depth, prepared.Indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Palette and texts are set before png_write_info, which writes the header chunks ahead of the
    // pixel rows.
    if (prepared.Indexed) png_set_PLTE(png, info, prepared.Palette.data(), static_cast<int>(prepared.Palette.size()));
    if (!prepared.Chunks.empty())
        png_set_text(png, info, prepared.Chunks.data(), static_cast<int>(prepared.Chunks.size()));
    // Flat areas of few colours compress best without filters.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    // zlib's default level: level 9 took three times as long for 1% less on a 200-row canvas.
    png_set_compression_level(png, options.Fast ? 3 : 6);
    png_write_info(png, info);
    WriteRows(png, source, options, prepared);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool Encode(const Source& source, const PngOptions& options, std::vector<std::uint8_t>& bytes, std::string& error)
{
    Prepared prepared;
    // A refusal here leaves the caller's bytes alone; a failure after this point empties them.
    if (!Prepare(source, options, prepared, error)) return false;
    bytes.clear();
    PngTarget target;
    target.Bytes = &bytes;
    // Emit can return true although an append ran out of memory, because PngAppend only notes it,
    // so both are tested.
    if (Emit(source, options, prepared, target) && !target.OutOfMemory) return true;
    bytes.clear();
    error = target.OutOfMemory ? "out of memory" : target.Error;
    return false;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + display::QuotedName(path) + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Saved at once, as fclose may change errno before the message is made.
    const int writeErrno = errno;
    // Closing flushes what stdio still buffers, so a full disk may show only here and a failed
    // close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return true;
    error = "cannot write " + display::QuotedName(path) + ": " + std::strerror(written ? errno : writeErrno);
    // Part of a PNG is no picture: a plain file left so goes (not a device or a pipe).
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) std::remove(path.c_str());
    return false;
}

}  // namespace

bool EncodePng(const IndexedImage& image, const PngOptions& options, std::vector<std::uint8_t>& bytes,
               std::string& error)
{
    // WriteRows trusts the sides when it indexes the pixels, so the vector must match them
    // exactly. An image of 0x0 passes here and is refused by PngSize.
    if (image.Pixels.size() != static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height)) {
        error = "an image whose pixels do not fill it";
        return false;
    }
    Source source;
    source.Width = image.Width;
    source.Height = image.Height;
    source.Indices = image.Pixels.data();
    source.Palette = &image.Palette;
    return Encode(source, options, bytes, error);
}

bool EncodePng(const RgbImage& image, const PngOptions& options, std::vector<std::uint8_t>& bytes, std::string& error)
{
    const std::size_t count = static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height);
    if (image.Pixels.size() != count) {
        error = "an image whose pixels do not fill it";
        return false;
    }
    // At most 256 colours: their indices, in the order they first appear.
    IndexedImage indexed;
    indexed.Width = image.Width;
    indexed.Height = image.Height;
    indexed.Pixels.resize(count);
    // Maps a colour to its index; it grows in step with indexed.Palette, so an index is the
    // colour's position there.
    std::unordered_map<std::uint32_t, std::uint8_t> known;
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    bool fits = true;
    for (std::size_t i = 0; i < count && fits; ++i) {
        // The top byte is no part of the colour and would otherwise split one colour into several
        // entries.
        const std::uint32_t colour = image.Pixels[i] & 0xFFFFFF;
        // Runs of one colour skip the lookup. The test of i is needed because last starts at 0: a
        // black first pixel would otherwise take index 0 without a palette entry.
        if (i > 0 && colour == last) {
            indexed.Pixels[i] = lastIndex;
            continue;
        }
        auto found = known.find(colour);
        if (found == known.end()) {
            // The 257th colour ends the attempt, which also keeps indices within a byte, 0 to 255.
            if (known.size() == 256) {
                fits = false;
                break;
            }
            found = known.emplace(colour, static_cast<std::uint8_t>(known.size())).first;
            indexed.Palette.push_back(colour);
        }
        last = colour;
        lastIndex = found->second;
        indexed.Pixels[i] = lastIndex;
    }
    // The indexed form takes 1 to 8 bits a pixel instead of 24, so a two-colour image is stored at
    // one bit.
    if (fits) return EncodePng(indexed, options, bytes, error);
    Source source;
    source.Width = image.Width;
    source.Height = image.Height;
    // Too many colours for a palette: the partial index image is dropped and the original pixels
    // are encoded as RGB.
    source.Rgb = image.Pixels.data();
    return Encode(source, options, bytes, error);
}

namespace {

template <typename Image>
bool EncodeAndWrite(const std::string& path, const Image& image, const PngOptions& options, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    // Encoding finishes before the file is opened, so an image that cannot be encoded leaves an
    // existing file untouched. The path is added to the message here because EncodePng does not
    // know it; WriteFile names it itself.
    if (!EncodePng(image, options, bytes, error)) {
        error = "cannot write " + display::QuotedName(path) + ": " + error;
        return false;
    }
    return WriteFile(path, bytes, error);
}

}  // namespace

bool WritePng(const std::string& path, const IndexedImage& image, const PngOptions& options, std::string& error)
{
    return EncodeAndWrite(path, image, options, error);
}

bool WritePng(const std::string& path, const RgbImage& image, const PngOptions& options, std::string& error)
{
    return EncodeAndWrite(path, image, options, error);
}

}  // namespace render
