// The window's character generators are the renderer's ROM fonts (platform/render/rom_fonts.h),
// which the PNG writer of files loads the same way; their names as the window's code knows them.
#pragma once

#include "platform/render/rom_fonts.h"

namespace window {

using render::BuildCodePageFont;
using render::CodePageFont;
using render::FindLayoutFont;
using render::FitFontToCell;
using render::LayoutOf;
using render::LoadLayoutFont;
using render::ParsePsf;
using render::PcFontDirectory;
using render::PsfFont;
using render::ReadFontSetting;
using render::ReadOutlineFont;
using render::ReadPsfFile;
using render::TextModeLayout;

}  // namespace window
