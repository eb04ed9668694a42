// The video BIOS, the equipment word and the input status port, per adapter.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc/pc.h"

using namespace headless;

namespace {

struct AdapterCase {
    const char* Name;
    Adapter Which;
    std::uint8_t Mode;
    std::uint16_t Segment;
    std::uint16_t StatusPort;
    bool AnswersVgaStateProbe;         // AX=1C00h CX=7 -> AL=1Ch
    bool AnswersVgaAddressing;         // AX=1200h BL=32h -> AL=12h
    bool AnswersEgaInfo;               // AH=12h BL=10h CX=FFFFh -> CX changed
    std::uint16_t EquipmentVideoBits;  // bits 4-5
};

void PrintTo(const AdapterCase& c, std::ostream* os) { *os << c.Name; }

class PlatformBios : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(PlatformBios, AnswersAsTheAdapter)
{
    const AdapterCase& c = GetParam();
    HeadlessOptions options;
    options.DisplayAdapter = c.Which;
    auto r = RunHeadless(options, [&] {
        EXPECT_EQ(CurrentAdapter(), c.Which);
        Registers regs;
        regs.AH = 0x0F;
        Intr(0x10, regs);
        EXPECT_EQ(regs.AL, c.Mode);
        EXPECT_EQ(regs.AH, 80);
        EXPECT_EQ(PeekMemory(0x40, 0x49), c.Mode);
        EXPECT_EQ(PeekMemory(0, 0x449), c.Mode);
        EXPECT_EQ(VideoMode(), c.Mode);
        EXPECT_EQ(VisibleScreen(), VideoMemory(c.Segment));

        regs = {};
        regs.SetAX(0x1C00);
        regs.SetCX(7);
        Intr(0x10, regs);
        EXPECT_EQ(regs.AL == 0x1C, c.AnswersVgaStateProbe);

        regs = {};
        regs.SetAX(0x1200);
        regs.BL = 0x32;
        Intr(0x10, regs);
        EXPECT_EQ(regs.AL == 0x12, c.AnswersVgaAddressing);

        regs = {};
        regs.AH = 0x12;
        regs.BL = 0x10;
        regs.SetCX(0xFFFF);
        Intr(0x10, regs);
        EXPECT_EQ(regs.CX() != 0xFFFF, c.AnswersEgaInfo);

        regs = {};
        Intr(0x11, regs);
        EXPECT_EQ((regs.AX() >> 4) & 3, c.EquipmentVideoBits);
        EXPECT_EQ(PeekMemory(0x40, 0x10), regs.AL);
        EXPECT_EQ(PeekMemory(0x40, 0x11), regs.AH);

        // Only the adapter's own status port answers.
        EXPECT_EQ(InPort(c.StatusPort == 0x3DA ? 0x3BA : 0x3DA), 0xFF);
        EXPECT_EQ(InPort(c.StatusPort) & 0xF6, 0);

        // Mode switches stay in the adapter's mode.
        SetTextMode(TextMode::Color80x50);
        EXPECT_EQ(VideoMode(), c.Mode);
        EXPECT_EQ(ScreenRows(), 50);
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

INSTANTIATE_TEST_SUITE_P(Adapters, PlatformBios,
                         ::testing::Values(AdapterCase{"Vga", Adapter::Vga, 3, 0xB800, 0x3DA, true, true, true, 2},
                                           AdapterCase{"Ega", Adapter::Ega, 3, 0xB800, 0x3DA, false, false, true, 2},
                                           AdapterCase{"Cga", Adapter::Cga, 3, 0xB800, 0x3DA, false, false, false, 2},
                                           AdapterCase{"Monochrome", Adapter::Monochrome, 7, 0xB000, 0x3BA, false,
                                                       false, false, 3}),
                         [](const ::testing::TestParamInfo<AdapterCase>& info) { return info.param.Name; });

TEST(PlatformBiosCursor, ShapeAndPositionThroughTheBios)
{
    RunHeadless({}, [] {
        Registers regs;
        regs.AH = 0x01;
        regs.CH = 3;
        regs.CL = 7;
        Intr(0x10, regs);
        EXPECT_EQ(Cursor().StartLine, 3);
        EXPECT_EQ(Cursor().EndLine, 7);
        EXPECT_TRUE(CursorVisible());

        regs = {};
        regs.AH = 0x02;
        regs.DH = 9;
        regs.DL = 39;
        Intr(0x10, regs);
        EXPECT_EQ(ConsoleColumn(), 40);  // the console cursor is the BIOS cursor
        EXPECT_EQ(ConsoleRow(), 10);

        PlaceCursor(5, 6);
        regs = {};
        regs.AH = 0x03;
        Intr(0x10, regs);
        EXPECT_EQ(regs.DL, 4);
        EXPECT_EQ(regs.DH, 5);
        EXPECT_EQ(regs.CH, 3);
        EXPECT_EQ(regs.CL, 7);
        EXPECT_EQ(PeekMemory(0x40, 0x50), 4);
        EXPECT_EQ(PeekMemory(0x40, 0x51), 5);

        // Bit 5 of the start line hides the cursor; clearing it shows the same shape again.
        regs = {};
        regs.AH = 0x01;
        regs.CH = 3 | 0x20;
        regs.CL = 7;
        Intr(0x10, regs);
        EXPECT_FALSE(CursorVisible());
        EXPECT_EQ(Cursor().StartLine, 0x23);
        regs.CH = 3;
        Intr(0x10, regs);
        EXPECT_TRUE(CursorVisible());

        // Functions the BIOS here does not know leave the registers alone.
        regs = {};
        regs.AH = 0x55;
        regs.SetBX(0x1234);
        regs.SetCX(0x5678);
        Intr(0x10, regs);
        EXPECT_EQ(regs.BX(), 0x1234);
        EXPECT_EQ(regs.CX(), 0x5678);
    });
}

TEST(PlatformBiosCursor, MonochromeModeSwitchGivesTheMonochromeShape)
{
    HeadlessOptions options;
    options.DisplayAdapter = Adapter::Monochrome;
    RunHeadless(options, [] {
        EXPECT_EQ(Cursor().StartLine, 11);
        EXPECT_EQ(Cursor().EndLine, 12);
        EXPECT_EQ(CharacterHeight(), 14);
        SetTextMode(TextMode::Color80x25);
        EXPECT_EQ(Cursor().StartLine, 11);
    });
}

TEST(PlatformBiosAdapter, SetAdapterInsideARunResetsVideo)
{
    RunHeadless({}, [] {
        WriteText("hello");
        SetAdapter(Adapter::Monochrome);
        EXPECT_EQ(VideoMode(), 7);
        EXPECT_EQ(VisibleScreen(), VideoMemory(MonochromeSegment));
        EXPECT_EQ(VisibleScreen()[0], ' ');
        EXPECT_EQ(VisibleScreen()[1], 7);
        EXPECT_EQ(ConsoleColumn(), 1);
        SetAdapter(Adapter::Vga);
        EXPECT_EQ(VideoMode(), 3);
    });
}

// The status register over one frame of 70.087 Hz.
TEST(PlatformStatusPort, FollowsTheFrameClock)
{
    RunHeadless({}, [] {
        std::uint64_t start = ClockMicroseconds();
        int retraceReads = 0, retraceRuns = 0, blankRuns = 0;
        bool lastRetrace = true, lastBlank = true;
        std::uint64_t firstRise = 0, secondRise = 0;
        // Nearly three frames (of 14267.98 us) of reads, one microsecond each.
        const int reads = 3 * 14268 - 20;
        for (int i = 0; i < reads; ++i) {
            std::uint8_t v = InPort(0x3DA);
            bool retrace = v & 8, blank = v & 1;
            if (retrace) {
                ++retraceReads;
                EXPECT_TRUE(blank);  // no picture during the vertical retrace
            }
            if (retrace && !lastRetrace) {
                ++retraceRuns;
                (firstRise ? secondRise : firstRise) = ClockMicroseconds();
            }
            if (blank && !lastBlank) ++blankRuns;
            lastRetrace = retrace;
            lastBlank = blank;
        }
        EXPECT_EQ(ClockMicroseconds() - start, static_cast<std::uint64_t>(reads));
        EXPECT_EQ(retraceRuns, 2);  // the first frame began inside one
        EXPECT_NEAR(static_cast<double>(secondRise - firstRise), 1e6 / 70.087, 1.0);
        EXPECT_NEAR(retraceReads / 3.0, 63.6, 2.0);  // two lines of 31.78 us
        // One blank after each of the 400 visible lines; the last one runs into the vertical blank.
        EXPECT_NEAR(blankRuns / 3.0, 400, 1);
        EXPECT_EQ(FrameNumber(), 2u);
    });
}

TEST(PlatformStatusPort, RetraceRiseSeenThroughThePortPresentsAFrame)
{
    auto r = RunHeadless({}, [] {
        for (int frame = 0; frame < 5; ++frame) {
            while (InPort(0x3DA) & 8) {}
            while (!(InPort(0x3DA) & 8)) {}
            WriteChar('*');
        }
    });
    ASSERT_GE(r.Frames.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Frames[i].DisplayFrame, static_cast<std::uint64_t>(i + 1));
        EXPECT_EQ(r.Frames[i].Text(1, 1, 6), std::string(i, '*') + std::string(6 - i, ' '));
    }
}

TEST(PlatformStatusPort, WaitVerticalRetraceReturnsAtTheNextFrameStart)
{
    RunHeadless({}, [] {
        Delay(5);
        WaitVerticalRetrace();
        EXPECT_EQ(FrameNumber(), 1u);
        EXPECT_EQ(ClockMicroseconds(), 14268u);  // frame 1 starts at 14267.98 us
        EXPECT_TRUE(InPort(0x3DA) & 8);
        WaitVerticalRetrace();
        EXPECT_EQ(FrameNumber(), 2u);
        // 70 frames take about a second.
        for (int i = 0; i < 68; ++i) WaitVerticalRetrace();
        EXPECT_NEAR(static_cast<double>(ClockMicroseconds()), 70 * 1e6 / 70.087, 1.0);
    });
}

}  // namespace

// Bright backgrounds instead of blinking: the BIOS call on the EGA and VGA, the mode control
// register on the CGA (3D8h) and the monochrome adapter (3B8h); a mode set turns blinking on.
struct BlinkCase {
    const char* Name;
    Adapter Which;
    bool BiosCallWorks;
    std::uint16_t ModePort;  // 0: none of its own
};

void PrintTo(const BlinkCase& c, std::ostream* os) { *os << c.Name; }

class PlatformBlink : public ::testing::TestWithParam<BlinkCase> {};

TEST_P(PlatformBlink, BitSevenBlinksOrBrightensAsTheAdapterIsTold)
{
    const BlinkCase& c = GetParam();
    HeadlessOptions options;
    options.DisplayAdapter = c.Which;
    auto r = RunHeadless(options, [&] {
        auto biosBlink = [](std::uint8_t on) {
            Registers regs;
            regs.SetAX(0x1003);
            regs.BL = on;
            Intr(0x10, regs);
        };
        EXPECT_TRUE(BlinkEnabled());
        biosBlink(0);
        EXPECT_EQ(BlinkEnabled(), !c.BiosCallWorks);
        biosBlink(1);
        EXPECT_TRUE(BlinkEnabled());

        // Both mode control ports, 0x09 (80 columns, video on) without and with bit 5.
        for (std::uint16_t port : {0x3D8, 0x3B8}) {
            OutPort(port, 0x09);
            EXPECT_EQ(BlinkEnabled(), port != c.ModePort) << std::hex << port;
            OutPort(port, 0x29);
            EXPECT_TRUE(BlinkEnabled());
        }

        WaitVerticalRetrace();
        biosBlink(0);
        if (c.ModePort) OutPort(c.ModePort, 0x09);
        EXPECT_FALSE(BlinkEnabled());
        WaitVerticalRetrace();
        SetTextMode(TextMode::Color80x50);
        EXPECT_TRUE(BlinkEnabled()) << "a mode set blinks again";
        WaitVerticalRetrace();
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
    // The frames presented carry the state, as the backends draw it (the changes in order).
    std::vector<bool> presented;
    for (const RecordedFrame& frame : r.Frames)
        if (presented.empty() || presented.back() != frame.BlinkEnabled) presented.push_back(frame.BlinkEnabled);
    EXPECT_EQ(presented, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(r.Final.BlinkEnabled);
}

INSTANTIATE_TEST_SUITE_P(Adapters, PlatformBlink,
                         ::testing::Values(BlinkCase{"Vga", Adapter::Vga, true, 0},
                                           BlinkCase{"Ega", Adapter::Ega, true, 0},
                                           BlinkCase{"Cga", Adapter::Cga, false, 0x3D8},
                                           BlinkCase{"Monochrome", Adapter::Monochrome, false, 0x3B8}),
                         [](const ::testing::TestParamInfo<BlinkCase>& info) { return info.param.Name; });

// --- the character generator and the DAC ---------------------------------------------------------

TEST(PlatformCharacterGenerator, StartsWithTheRomFontAndTheVgaColours)
{
    auto r = RunHeadless({}, [] {
        // The sixteen colours of the VGA's text modes, through the palette registers and the DAC.
        const DacEntry expected[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
        for (int colour = 0; colour < 16; ++colour) EXPECT_EQ(TextColour(colour), expected[colour]) << colour;
        EXPECT_FALSE(UserFontLoaded());
        EXPECT_FALSE(TwoCharacterMaps());
        EXPECT_EQ(LoadedGlyph(false, 'A'), nullptr);
        EXPECT_EQ(PaletteRegister(6), 20);
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

TEST(PlatformCharacterGenerator, LoadsGlyphsIntoBlocksThatTheMapsChoose)
{
    auto r = RunHeadless({}, [] {
        // Two 4-line glyphs for 'A' and 'B' in block 0, one for 'A' in block 1.
        const std::uint8_t low[8] = {0x81, 0x42, 0x24, 0x18, 0xFF, 0x00, 0xFF, 0x00};
        const std::uint8_t high[4] = {0x11, 0x22, 0x33, 0x44};
        LoadUserFont(low, 4, 'A', 2, 0);
        EXPECT_TRUE(UserFontLoaded());
        EXPECT_EQ(UserFontHeight(), 4);
        ASSERT_NE(LoadedGlyph(false, 'B'), nullptr);
        EXPECT_EQ(std::vector<std::uint8_t>(LoadedGlyph(false, 'B'), LoadedGlyph(false, 'B') + 4),
                  (std::vector<std::uint8_t>{0xFF, 0x00, 0xFF, 0x00}));
        EXPECT_EQ(LoadedGlyph(false, 'C'), nullptr) << "codes not loaded stay the ROM's";
        EXPECT_EQ(LoadedGlyph(true, 'A'), LoadedGlyph(false, 'A')) << "one map for both halves";

        LoadUserFont(high, 4, 'A', 1, 1);
        Registers regs;
        regs.SetAX(0x1103);
        regs.BL = 0x04;  // bit 3 set: block 1; clear: block 0
        Intr(0x10, regs);
        EXPECT_EQ(CharacterMapSelect(), 0x04);
        EXPECT_TRUE(TwoCharacterMaps());
        ASSERT_NE(LoadedGlyph(true, 'A'), nullptr);
        EXPECT_EQ(LoadedGlyph(true, 'A')[3], 0x44);
        EXPECT_EQ(LoadedGlyph(false, 'A')[0], 0x81);

        // A ROM font loaded into block 0 takes the program's glyphs back there.
        regs = {};
        regs.SetAX(0x1114);
        regs.BL = 0;
        Intr(0x10, regs);
        EXPECT_EQ(LoadedGlyph(false, 'A'), nullptr);
        EXPECT_NE(LoadedGlyph(true, 'A'), nullptr);

        const std::uint32_t before = CharacterGeneratorChanges();
        SetTextMode(TextMode::Color80x25);
        EXPECT_NE(CharacterGeneratorChanges(), before);
        EXPECT_FALSE(UserFontLoaded()) << "a mode set brings the ROM font back";
        EXPECT_EQ(CharacterMapSelect(), 0);
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

TEST(PlatformCharacterGenerator, PaletteRegistersAndDacGiveTheTextColours)
{
    auto r = RunHeadless({}, [] {
        // Colour 1 shows DAC register 40, which is set to a dark orange.
        const std::uint8_t orange[3] = {50, 20, 0x47};  // bits above the sixth are dropped
        SetDacBlock(40, 1, orange);
        SetPaletteRegister(1, 40);
        EXPECT_EQ(TextColour(1), (DacEntry{50, 20, 7}));
        std::uint8_t back[6] = {};  // register 39 is one of the 64 colours, light red
        ReadDacBlock(39, 2, back);
        EXPECT_EQ(std::vector<std::uint8_t>(back, back + 6), (std::vector<std::uint8_t>{63, 42, 42, 50, 20, 7}));

        // The same through the BIOS calls that pass registers.
        Registers regs;
        regs.SetAX(0x1010);
        regs.SetBX(7);
        regs.DH = 1;
        regs.CH = 2;
        regs.CL = 3;
        Intr(0x10, regs);
        regs = {};
        regs.SetAX(0x1015);
        regs.SetBX(7);
        Intr(0x10, regs);
        EXPECT_EQ((std::vector<int>{regs.DH, regs.CH, regs.CL}), (std::vector<int>{1, 2, 3}));
        regs = {};
        regs.SetAX(0x1000);
        regs.BL = 2;
        regs.BH = 7;
        Intr(0x10, regs);
        regs = {};
        regs.SetAX(0x1007);
        regs.BL = 2;
        Intr(0x10, regs);
        EXPECT_EQ(regs.BH, 7);
        EXPECT_EQ(TextColour(2), (DacEntry{1, 2, 3}));

        RestoreRomFontAndPalette();
        EXPECT_EQ(TextColour(1), (DacEntry{0, 0, 42}));
        EXPECT_EQ(TextColour(2), (DacEntry{0, 42, 0}));
    });
    EXPECT_FALSE(r.Failed) << r.FailureMessage;
}

// What each adapter has: the EGA its palette registers (its 64 colours) and fonts but no DAC; the
// CGA and the monochrome adapter neither.
TEST(PlatformCharacterGenerator, OnlyTheAdaptersThatHaveThemTakeFontsAndColours)
{
    struct Case {
        Adapter Which;
        bool Fonts;
        DacEntry ColourOneAfterwards;
    };
    const std::uint8_t grey[3] = {30, 30, 30};
    const std::uint8_t glyph[1] = {0xAA};
    for (const Case& c : {Case{Adapter::Vga, true, {30, 30, 30}}, Case{Adapter::Ega, true, {21, 21, 21}},
                          Case{Adapter::Cga, false, {0, 0, 42}}, Case{Adapter::Monochrome, false, {0, 0, 42}}}) {
        HeadlessOptions options;
        options.DisplayAdapter = c.Which;
        auto r = RunHeadless(options, [&] {
            SetDacBlock(56, 1, grey);
            SetPaletteRegister(1, 56);
            LoadUserFont(glyph, 1, 'x', 1);
            EXPECT_EQ(TextColour(1), c.ColourOneAfterwards) << static_cast<int>(c.Which);
            EXPECT_EQ(UserFontLoaded(), c.Fonts) << static_cast<int>(c.Which);
        });
        EXPECT_FALSE(r.Failed) << r.FailureMessage;
    }
}
