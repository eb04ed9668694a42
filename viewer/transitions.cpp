#include "viewer/transitions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "platform/pc/pc.h"
#include "viewer/screen.h"

namespace {

constexpr int ScreenRows = 25;

// One slide: its number of steps, and the way the target moves over the old screen, one row
// or one column per step, until it stands in its place.
struct SlideDirection {
    int Steps;
    int ColumnMove;  // 1 right, -1 left, 0 not sideways
    int RowMove;     // 1 down, -1 up, 0 not up or down
};

// Row y takes target row y + 25 - s: the target's bottom row enters at the top.
constexpr SlideDirection FromTop = {25, 0, 1};
// Row y takes target row y - 25 + s: the target's top row enters at the bottom.
constexpr SlideDirection FromBottom = {25, 0, -1};
// Column x takes target column x + 80 - s: the target's right-hand column enters at the left.
constexpr SlideDirection FromLeft = {80, 1, 0};
// Column x takes target column x - 80 + s: the target's left-hand column enters at the right.
constexpr SlideDirection FromRight = {80, -1, 0};

// The effect of each index that TransitionTo draws.
constexpr SlideDirection Effects[] = {FromRight, FromLeft, FromTop, FromBottom};

// The frame loop shared by the effects.
void SlideIn(const ScreenImage& Target, const SlideDirection& Direction)
{
    ScreenImage Frame;
    std::memcpy(Frame.Bytes.data(), VisibleCells(), Frame.Size);
    for (int Step = 1; Step <= Direction.Steps; ++Step) {
        // At this step the target lies Steps - Step cells short of its place, so each cell
        // takes the target cell that far on along the move; the cells whose target cell would
        // lie off the screen are not covered yet and keep the old screen.
        const int Behind = Direction.Steps - Step;
        const int ColumnShift = Behind * Direction.ColumnMove, RowShift = Behind * Direction.RowMove;
        const int FirstColumn = std::max(1, 1 - ColumnShift);
        const int LastColumn = std::min(ScreenColumns, ScreenColumns - ColumnShift);
        const auto CoveredBytes = static_cast<std::size_t>(LastColumn - FirstColumn + 1) * 2;
        for (int Row = 1; Row <= ScreenRows; ++Row) {
            const int SourceRow = Row + RowShift;
            if (SourceRow < 1 || SourceRow > ScreenRows) continue;
            std::memcpy(&Frame.Bytes[CellOffset(FirstColumn, Row)],
                        &Target.Bytes[CellOffset(FirstColumn + ColumnShift, SourceRow)], CoveredBytes);
        }
        WaitRetrace();
        std::memcpy(VisibleCells(), Frame.Bytes.data(), Frame.Size);
    }
}

}  // namespace

void SlideInFromTop(const ScreenImage& Target) { SlideIn(Target, FromTop); }
void SlideInFromBottom(const ScreenImage& Target) { SlideIn(Target, FromBottom); }
void SlideInFromLeft(const ScreenImage& Target) { SlideIn(Target, FromLeft); }
void SlideInFromRight(const ScreenImage& Target) { SlideIn(Target, FromRight); }

void TransitionTo(const ScreenImage& Target)
{
    SlideIn(Target, Effects[Random(std::size(Effects))]);
}
