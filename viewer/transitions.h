// Whole-screen changes: the new screen slides in over the visible one, one step per display
// frame, by one of four effects drawn at random.
#pragma once

#include <cstdint>

#include "platform/pc/types.h"

// Returns when the visible screen equals Target.
void TransitionTo(const ScreenImage& Target);

void SlideInFromTop(const ScreenImage& Target);
void SlideInFromBottom(const ScreenImage& Target);
void SlideInFromLeft(const ScreenImage& Target);
void SlideInFromRight(const ScreenImage& Target);
