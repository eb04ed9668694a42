// The cursor shape of the BIOS: hidden, shown, underline or block, and its scan lines in a font.
#include "platform/display/cursor_shape.h"

#include <gtest/gtest.h>

#include <cstdint>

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
                int first = 0, last = 0;
                if (CursorScanLines(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end), height, first,
                                    last)) {
                    ASSERT_TRUE(CursorShown(static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end)))
                        << start << "-" << end << " in " << height;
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

TEST(DisplayCursorShape, ScanLinesScaleToTheFontAsTheVgaBiosDoes)
{
    struct Case {
        int Start, End, Height;
        bool Shown;
        int First, Last;
    };
    const Case cases[] = {
        {6, 7, 16, true, 14, 15},                                // the CGA underline becomes the VGA's two bottom lines
        {6, 7, 8, true, 6, 7},                                   // the 8x8 font keeps it
        {0, 7, 16, true, 1, 15},                                 // a full block scales from its start line too
        {3, 7, 16, true, 7, 15},                                 // a taller shape scales from its start line
        {2, 5, 16, true, 5, 11},    {11, 12, 16, true, 11, 12},  // already in 16-line terms
        {13, 14, 16, true, 13, 14}, {0x26, 7, 16, false, 0, 0},  // bit 5 hides it
        {0x20, 0, 8, false, 0, 0},  {7, 6, 8, false, 0, 0},      // start below end: nothing on a VGA
        {6, 9, 8, true, 6, 7},                                   // an end beyond the cell stops at its last line
        {9, 12, 8, false, 0, 0},                                 // starts below the cell
    };
    for (const Case& c : cases) {
        int first = -1, last = -1;
        bool shown = CursorScanLines(static_cast<std::uint8_t>(c.Start), static_cast<std::uint8_t>(c.End), c.Height,
                                     first, last);
        EXPECT_EQ(shown, c.Shown) << c.Start << "-" << c.End << " in " << c.Height;
        if (shown && c.Shown) {
            EXPECT_EQ(first, c.First) << c.Start << "-" << c.End << " in " << c.Height;
            EXPECT_EQ(last, c.Last) << c.Start << "-" << c.End << " in " << c.Height;
        }
    }
}
