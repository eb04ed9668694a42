// The catalogue of an art archive, for the viewer run with arguments: the *.NFO, *.ANS, *.ASC,
// *.DIZ, *.ICE, *.ZLT, *.PCB, *.AVT and *.TXT files and the binary formats' *.XB, *.BIN, *.ADF,
// *.IDF and *.TND of the current directory in any case, or the files named alone,
// in the pack catalogue's own entries, order and window. A file's descriptions come from
// ZOLTAVU.LST where it has a line for the file; else from the file's SAUCE record; else, for a
// file listed under an alias, from its real name. The directory and the list file are each read
// once; SAUCE and real names are looked up when an entry first comes into the window, so that a
// large folder costs no more at start than a screenful.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/catalog.h"

namespace viewer {

// Builds the catalogue of the current directory (fileNames empty) or of the files named there
// (their host names), sets the three cursors as BuildCatalog does and returns ListFilePresent.
// Names past limit entries, in search order, are left out, and one line of the ending report,
// naming the program, says how many. Tests pass a lower limit to stay quick.
bool BuildArchiveCatalog(const std::vector<std::string>& fileNames, std::string_view programName,
                         std::uint16_t limit = CatalogLimit);

// Completes the descriptions that the list file did not give, for the entries from first to
// last along Next (both included); an entry is looked at once.
void DescribeEntries(CatalogEntry* first, CatalogEntry* last);

// A DOS name with one of the catalogued extensions.
bool IsArtFileName(std::string_view dosName);

}  // namespace viewer
