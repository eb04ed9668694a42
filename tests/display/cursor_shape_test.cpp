// The cursor shape of the BIOS: hidden, shown, underline or block, and its scan lines in a font.
#include "platform/display/cursor_shape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace display;

TEST(DisplayCursorShape, ShownUnlessHiddenOrStartingBelowItsEnd)
{
    struct Case {
        int Start, End;
        bool Shown;
    } const cases[] = {
        {0x20, 0x20, false},  // the hidden shape the programs set
        {6, 7, true},         // underline
        {3, 7, true},         // half block
        {10, 11, true},       // the monochrome normal shape
        {0, 0, true},         // one line
        {0x26, 7, false},     // bit 5 hides any shape
        {7, 6, false},        // start below end
        {6, 0x27, true},      // only 5 bits of the end line count
        {0x46, 7, true},      // nor does bit 6 of the start line hide it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CursorShown(static_cast<std::uint8_t>(c.Start), static_cast<std::uint8_t>(c.End)), c.Shown)
            << c.Start << "-" << c.End;
    }

    // A shape that covers scan lines in some font is a shown shape.
    for (int start = 0; start < 256; ++start) {
        for (int end = 0; end < 256; ++end) {
            for (int height : {8, 14, 16}) {
                for (bool emulation : {false, true}) {
                    int first = 0, last = 0;
                    if (CursorScanLines(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end), height,
                                        emulation, first, last)) {
                        ASSERT_TRUE(CursorShown(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end)))
                            << start << "-" << end << " in " << height;
                        ASSERT_TRUE(first >= 0 && first <= last && last < height) << start << "-" << end;
                    }
                }
            }
        }
    }
}

TEST(DisplayCursorShape, ThinShapesAreUnderlinesTallerOnesBlocks)
{
    EXPECT_TRUE(CursorIsUnderline(6, 7));
    EXPECT_TRUE(CursorIsUnderline(10, 11));
    EXPECT_TRUE(CursorIsUnderline(11, 12));
    EXPECT_TRUE(CursorIsUnderline(13, 14));
    EXPECT_FALSE(CursorIsUnderline(3, 7));
    EXPECT_FALSE(CursorIsUnderline(0, 7));
    EXPECT_FALSE(CursorIsUnderline(0, 13));
}

TEST(DisplayCursorShape, ScanLinesMoveToTheCellAsTheEgaAndVgaBiosDo)
{
    struct Case {
        int Start, End, Height;
        bool Emulation;
        bool Shown;
        int First, Last;
    };
    const Case cases[] = {
        // The CGA underline lands where the VGA and EGA BIOS put their own default cursor:
        // 0Dh-0Eh in the VGA's 16 lines, 0Bh-0Ch in the EGA's 14, one line above the bottom.
        {6, 7, 16, true, true, 13, 14},
        {6, 7, 14, true, true, 11, 12},
        {6, 7, 8, true, true, 6, 7},    // 8-line cells keep it
        {6, 7, 14, false, true, 6, 7},  // the monochrome adapter has no emulation: mid-cell
        {3, 7, 16, true, true, 8, 15},  // a tall shape starting low: the lower half
        {3, 7, 14, true, true, 7, 13},
        {0, 7, 16, true, true, 0, 15},  // one starting at the top fills the cell
        {0, 7, 14, true, true, 0, 13},
        {5, 7, 16, true, true, 12, 14},    // three lines keep their height
        {0, 3, 16, true, true, 0, 3},      // a shape ending above line 4 is kept
        {11, 12, 16, true, true, 11, 12},  // already in the cell's terms
        {10, 11, 14, false, true, 10, 11},
        {13, 14, 16, true, true, 13, 14},
        {0x26, 7, 16, true, false, 0, 0},  // bit 5 hides it
        {0x20, 0, 8, false, false, 0, 0},
        {7, 6, 8, false, false, 0, 0},  // start below end: nothing, as a VGA draws it
        {7, 6, 16, true, false, 0, 0},
        {6, 9, 8, false, true, 6, 7},    // an end beyond the cell stops at its last line
        {9, 12, 8, false, false, 0, 0},  // starts below the cell
    };
    for (const Case& c : cases) {
        int first = -1, last = -1;
        bool shown = CursorScanLines(static_cast<std::uint8_t>(c.Start), static_cast<std::uint8_t>(c.End), c.Height,
                                     c.Emulation, first, last);
        std::string name = std::to_string(c.Start) + "-" + std::to_string(c.End) + " in " + std::to_string(c.Height) +
                           (c.Emulation ? " with emulation" : "");
        EXPECT_EQ(shown, c.Shown) << name;
        if (shown && c.Shown) {
            EXPECT_EQ(first, c.First) << name;
            EXPECT_EQ(last, c.Last) << name;
        }
    }
}
