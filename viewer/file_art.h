// The art of a file, read one way for every use: the viewer's display, the PNG files of
// --render and the text of print mode. Binary formats through their readers (binary_art.h),
// everything else through the ANSI reader's canvas, with the SAUCE record's colour mode, length,
// dialect, width and display and the run's options alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/art/art_display.h"
#include "formats/art_image.h"
#include "formats/sauce.h"
#include "viewer/binary_art.h"
#include "viewer/command_line.h"

namespace viewer {

// A file to write out: its host name in the current directory and the DOS name it opens by.
struct ArtFile {
    std::string Host;
    std::string Dos;
};

// The files of a run: standard input's art (under StandardInputName), the FILEs given, else
// every file of the current directory that the list shows or that a binary reader takes (XB,
// BIN, ADF, IDF, TND), in name order. False, with the reason, when the directory cannot be read.
bool ArtFilesOf(const ViewerSettings& settings, std::vector<ArtFile>& files, std::string& error);

// The same for a run that writes them out (--render, print mode): false, with one line on
// standard error, when the directory cannot be read or holds no art.
bool ArtFilesToWrite(const ViewerSettings& settings, std::vector<ArtFile>& files);

// What a file speaks beside ANSI, by its extension and its SAUCE record, and how its text is
// read: PCBoard codes always in a .PCB (or SAUCE PCBoard, character type 4), elsewhere when the
// art holds an "@X" with two hex digits; Avatar/0 in an .AVT (or SAUCE Avatar, character type 5)
// only; UTF-8 as the encoding says, in Auto for .NFO, .ANS, .ASC, .DIZ and .TXT when the art is
// UTF-8.
void ChooseReadingRules(ansi::art::ArtOptions& options, std::string_view dosName, const formats::SauceRecord& sauce,
                        TextEncoding encoding);

// How a file reads: its SAUCE record and what that asks of the display; the whole image of a
// binary format (its NonBlink as --ice or --blink say, else as the file does); for text art
// (Binary.Format Unknown) the options of the ANSI reader: the record's length, iCE colours as
// the settings and the record say, the dialects and encoding of ChooseReadingRules, and the
// rows: 50 where the record names an 8x8 font (IBM VGA50, IBM EGA43), else the rows given.
struct ArtReading {
    formats::SauceRecord Sauce;
    formats::SauceDisplay Asked;
    BinaryArt Binary;
    ansi::art::ArtOptions Text;
};
ArtReading ReadingOf(std::string_view dosName, const ViewerSettings& settings, std::uint8_t rows);

// The whole art of a file as one image, for the writers.
struct FileArt {
    formats::ArtImage Image;  // NonBlink as --ice or --blink, else as the file says
    formats::SauceRecord Sauce;
    formats::SauceDisplay Asked;
    std::uint8_t Rows = 25;  // of the display the art was read for: its cells' height
};

// False, with the reason, when the file cannot be opened or read, or its reader refuses it.
bool ReadFileArt(const ArtFile& file, const ViewerSettings& settings, FileArt& art, std::string& error);

}  // namespace viewer
