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

// A DOS name with the extension of an archive (ZIP, LHA, LZH, RAR, 7Z, ARJ, TAR, TGZ, GZ, BZ2, XZ):
// what a folder lists as an archive, to be opened when it comes into view.
bool IsArchiveFileName(std::string_view dosName);

// Places: a folder lists its sub-folders and archives beside its art, an archive lists its art
// and its folders as a folder does, and either opens in place of the list, at most
// MaxArchiveLevels archives inside each other.
enum class EntryKind : std::uint8_t { Art, Folder, Archive, Link };
inline constexpr int MaxArchiveLevels = 4;

EntryKind KindOfEntry(const CatalogEntry& entry);

// Opens the folder or archive of an entry as the place listed, the catalogue built anew;
// false, with why in note, when it cannot be opened (the list stays as it was).
bool EnterEntry(const CatalogEntry& entry, std::string& note);

// An archive of the current directory, by its DOS name, opened as the first place listed (the
// archive given on the command line: there is nothing to go back to); false when its bytes are
// no archive the library reads (nothing changes then).
bool EnterArchiveFile(std::string_view dosName, std::string& note);

// Back to the place the last opening left, its catalogue built again; false at the first place.
// leftName: the entry that was opened, to be selected again.
bool LeavePlace(std::string& leftName);

// What the place listed says of itself on the status row (an archive that ends early, entries
// left out), empty when nothing.
std::string PlaceNote();

// An art entry of an archive unpacked into memory and mounted under its name, so that it reads
// as a file; an entry of a folder is its file already. False, with why in note, when there is
// nothing to read (a link, a member that cannot be unpacked, too large, password-protected).
bool MountEntry(const CatalogEntry& entry, std::string& note);
void UnmountEntry(const CatalogEntry& entry);

}  // namespace viewer
