// Whole-screen changes: the new screen slides in over the visible one, one step per display
// frame, by one of four effects drawn at random.
#pragma once

#include <cstdint>

#include "platform/pc/types.h"

// The visible 80x25 screen: the shell locates it once at start-up from its segment; the
// transitions and the list window read and write it through VisibleCells.
void LocateVisibleScreen(std::uint16_t Segment);
std::uint8_t* VisibleCells();

// Returns when the visible screen equals Target.
void TransitionTo(const ScreenImage& Target);

void SlideInFromTop(const ScreenImage& Target);
void SlideInFromBottom(const ScreenImage& Target);
void SlideInFromLeft(const ScreenImage& Target);
void SlideInFromRight(const ScreenImage& Target);

// Returns at the start of the next vertical retrace.
void WaitRetrace();
