// What both fuzz targets share: a private working directory for the input file, the checks that
// stop the run with a report, and the canary that shows a write outside the screen.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc.h"

#define FUZZ_CHECK(condition)                                                              \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// The input goes into FUZZ.ANS in a directory of this process's own, which becomes the current
// directory (the display opens files relative to it).
inline void WriteInputFile(const std::uint8_t* data, std::size_t size)
{
    static bool ready = false;
    if (!ready) {
        std::string pattern = "/tmp/zolta-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        FUZZ_CHECK(chdir(pattern.c_str()) == 0);
        ready = true;
    }
    std::FILE* file = std::fopen("FUZZ.ANS", "wb");
    FUZZ_CHECK(file != nullptr);
    if (size) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);
}

// Every byte of both screen buffers past the visible screen of the given height holds a known
// pattern before the display and must hold it after. Copied and compared whole, so that the
// coverage instrumentation does not count a comparison per byte.
constexpr std::size_t SegmentSize = 32768;

inline const std::uint8_t* CanaryPattern()
{
    static std::uint8_t pattern[SegmentSize];
    static bool made = false;
    if (!made) {
        for (std::size_t i = 0; i < SegmentSize; ++i) pattern[i] = static_cast<std::uint8_t>(i * 31 + 7);
        made = true;
    }
    return pattern;
}

inline void PlantCanary(int rows)
{
    std::size_t from = static_cast<std::size_t>(rows) * 160;
    std::memcpy(VideoMemory(ColorSegment) + from, CanaryPattern() + from, SegmentSize - from);
    std::memcpy(VideoMemory(MonochromeSegment), CanaryPattern(), SegmentSize);
}

inline void CheckCanary(int rows)
{
    std::size_t from = static_cast<std::size_t>(rows) * 160;
    FUZZ_CHECK(std::memcmp(VideoMemory(ColorSegment) + from, CanaryPattern() + from, SegmentSize - from) == 0);
    FUZZ_CHECK(std::memcmp(VideoMemory(MonochromeSegment), CanaryPattern(), SegmentSize) == 0);
}
