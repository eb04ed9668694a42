// The art of a file as one image, for the runs that write it out instead of showing it (PNG
// files, text for a pipe): binary formats through their readers, everything else as the canvas
// of the ANSI reader, with the colour mode the options and the file ask for.
#pragma once

#include <string>
#include <vector>

#include "formats/art_image.h"
#include "formats/sauce.h"
#include "viewer/command_line.h"

namespace viewer {

// A file to write out: its host name in the current directory and the DOS name it opens by.
struct ArtFile {
    std::string Host;
    std::string Dos;
};

// The files of a run: the FILEs given, else every file of the current directory that the list
// shows or that a binary reader takes (XB, BIN, ADF, IDF, TND), in name order. False, with the
// reason, when the directory cannot be read.
bool ArtFilesOf(const ViewerSettings& settings, std::vector<ArtFile>& files, std::string& error);

struct FileArt {
    formats::ArtImage Image;  // NonBlink as --ice or --blink, else as the file says
    formats::SauceRecord Sauce;
};

// False, with the reason, when the file cannot be opened or read, or its reader refuses it.
bool ReadFileArt(const ArtFile& file, const ViewerSettings& settings, FileArt& art, std::string& error);

// What a SAUCE record of character or binary-text data says of the letter spacing (8 or 9
// dots; 0 when it does not say) and whether the art was drawn for the legacy aspect ratio.
int SauceLetterSpacing(const formats::SauceRecord& sauce);
bool SauceLegacyAspect(const formats::SauceRecord& sauce);

}  // namespace viewer
