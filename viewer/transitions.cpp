#include "viewer/transitions.h"

#include <cstddef>
#include <cstring>

#include "platform/pc/pc.h"

namespace {

std::uint8_t* Visible = nullptr;

// The input status register of the adapter that shows the visible screen: the colour
// adapter's at 3DAh, the monochrome adapter's at 3BAh (same bit 3 for the retrace).
std::uint16_t StatusPort = 0x3DA;
constexpr std::uint8_t VerticalRetraceBit = 8;

constexpr std::size_t RowBytes = static_cast<std::size_t>(ScreenColumns) * 2;

void StartFrames(ScreenImage& Frame) { std::memcpy(Frame.Bytes.data(), Visible, Frame.Size); }

void ShowFrame(const ScreenImage& Frame)
{
    WaitRetrace();
    std::memcpy(Visible, Frame.Bytes.data(), Frame.Size);
}

}  // namespace

void LocateVisibleScreen(std::uint16_t Segment)
{
    Visible = VideoMemory(Segment);
    StatusPort = Segment == MonochromeSegment ? 0x3BA : 0x3DA;
}

std::uint8_t* VisibleCells() { return Visible; }

void WaitRetrace()
{
    // A retrace already under way does not count: wait for the next one to begin.
    while (InPort(StatusPort) & VerticalRetraceBit) {
    }
    while (!(InPort(StatusPort) & VerticalRetraceBit)) {
    }
}

void SlideInFromTop(const ScreenImage& Target)
{
    ScreenImage Frame;
    StartFrames(Frame);
    for (int Step = 1; Step <= 25; ++Step) {
        // Rows 1..Step show the bottom Step rows of the target.
        for (int Row = 1; Row <= Step; ++Row)
            std::memcpy(&Frame.Bytes[CellOffset(1, Row)], &Target.Bytes[CellOffset(1, Row + 25 - Step)], RowBytes);
        ShowFrame(Frame);
    }
}

void SlideInFromBottom(const ScreenImage& Target)
{
    ScreenImage Frame;
    StartFrames(Frame);
    for (int Step = 1; Step <= 25; ++Step) {
        // Rows 26-Step..25 show the top Step rows of the target.
        for (int Row = 26 - Step; Row <= 25; ++Row)
            std::memcpy(&Frame.Bytes[CellOffset(1, Row)], &Target.Bytes[CellOffset(1, Row - 25 + Step)], RowBytes);
        ShowFrame(Frame);
    }
}

void SlideInFromLeft(const ScreenImage& Target)
{
    ScreenImage Frame;
    StartFrames(Frame);
    for (int Step = 1; Step <= 80; ++Step) {
        // Columns 1..Step show the right-hand Step columns of the target.
        for (int Row = 1; Row <= 25; ++Row)
            std::memcpy(&Frame.Bytes[CellOffset(1, Row)], &Target.Bytes[CellOffset(81 - Step, Row)],
                        static_cast<std::size_t>(Step) * 2);
        ShowFrame(Frame);
    }
}

void SlideInFromRight(const ScreenImage& Target)
{
    ScreenImage Frame;
    StartFrames(Frame);
    for (int Step = 1; Step <= 80; ++Step) {
        // Columns 81-Step..80 show the left-hand Step columns of the target.
        for (int Row = 1; Row <= 25; ++Row)
            std::memcpy(&Frame.Bytes[CellOffset(81 - Step, Row)], &Target.Bytes[CellOffset(1, Row)],
                        static_cast<std::size_t>(Step) * 2);
        ShowFrame(Frame);
    }
}

void TransitionTo(const ScreenImage& Target)
{
    switch (Random(4)) {
        case 3: SlideInFromBottom(Target); break;
        case 2: SlideInFromTop(Target); break;
        case 1: SlideInFromLeft(Target); break;
        default: SlideInFromRight(Target); break;
    }
}
