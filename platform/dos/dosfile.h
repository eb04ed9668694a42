// DOS files on a Linux file system, relative to the current directory. Every operation returns
// the DOS error number that the run-time error stop prints, 0 for success: 2 file not found,
// 3 path not found, 4 too many open files, 5 access denied (also a directory opened as a
// file), 18 no more files (directory search), 100 disk read error, 101 disk write error,
// 103 file not open; other errno values are mapped to their DOS counterparts.
//
// Names (dos_names.h): matched case-insensitively, and an existing file whose name matches that
// way is the one opened, replaced or appended to; a new file gets the name exactly as given; an
// alias of the directory search (dos_search.h) opens its file for reading only.
//
// Only regular files are opened, and opening never waits (a FIFO, socket, device or directory
// is 5). What is written is a regular file directly in the current directory: a name with a
// directory part (5; 3 when there is no such directory), a link under the name, and a file
// without write bits (read-only, whoever runs the program) are 5. A created or replaced file is
// written beside its name and takes the name at a close that succeeds; until then, and after a
// failed write or close, the name keeps what it held (or stays absent), and an ending of the
// program with the file still open leaves it so too. Appending to a file that has another name
// as well (a hard link) goes the same way: its text and the new text become a file of its own
// under the name, and the other name keeps the file as it was.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The rest of the layer, for its users: names and the directory search.
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_search.h"
#include "platform/pc/run_control.h"

namespace dos {

// Bytes held in memory, shared: the view and what keeps it alive (a vector). Or a file of the
// disk read where it is asked for: only what is read costs memory, and a file that shrinks
// meanwhile reads short, where a mapping of it would stop the process at the first lost page.
struct SharedBytes {
    std::span<const std::uint8_t> View;
    std::shared_ptr<const void> Owner;
    // A file of the disk (View empty then): its descriptor, closed with the last copy.
    std::shared_ptr<const int> Disk;
};

SharedBytes BytesOf(std::vector<std::uint8_t> bytes);

// The bytes' size: a file's as it is now, so that one that shrank is not read past its end.
std::uint64_t SizeOf(const SharedBytes& bytes);

// Up to into.size() bytes from offset into into: how many were read, fewer where the bytes end
// sooner (0 at or past their end, a file that shrank too), or -1 when the disk fails to read.
std::int64_t ReadBytesAt(const SharedBytes& bytes, std::uint64_t offset, std::span<std::uint8_t> into);

struct DosFile {
    int Descriptor = -1;
    // A file of memory (MountFile) in place of a descriptor: its bytes and the next one to read.
    std::shared_ptr<const void> Memory;
    std::span<const std::uint8_t> MemoryBytes;
    std::size_t MemoryOffset = 0;
    bool Writing = false;
    std::array<std::uint8_t, 16384> Buffer{};
    std::size_t Position = 0;  // next byte in Buffer
    std::size_t Filled = 0;    // bytes of Buffer that hold file data
    bool PhysicalEnd = false;  // no byte left in the file after Buffer[Filled - 1]
};

int OpenForReading(DosFile& file, std::string_view name);
int CreateForWriting(DosFile& file, std::string_view name);  // a new file, to replace the name at the close
int OpenForAppending(DosFile& file, std::string_view name);  // an existing file; 2 if there is none
int CloseFile(DosFile& file);

int WriteBytes(DosFile& file, std::string_view bytes);
int WriteLineEnd(DosFile& file);  // CR LF

// Moves a file open for reading to its last `bytes` bytes (its start when it is shorter), as
// DOS's seek from the end does, and gives its size: a trailer such as a SAUCE record is read
// without passing through the whole file.
int SeekToTail(DosFile& file, std::uint64_t bytes, std::uint64_t& fileSize);

// Byte reads. At the physical end byte is set to -1 (nothing is consumed there).
int RefillFile(DosFile& file);  // the slow path of the two below
inline int PeekNextByte(DosFile& file, int& byte);
inline int ReadNextByte(DosFile& file, int& byte);

// Line reads, the way the run-time library reads text: a line ends at CR (an LF right after it
// is skipped when moving to the next line); a 26 or the physical end ends the file; no read
// crosses the end of a line.
int ReadLineChars(DosFile& file, std::size_t maxCount, std::string& out);  // up to maxCount
int SkipRestOfLine(DosFile& file);                                         // past the next CR and the LF after it
int AtEndOfFile(DosFile& file, bool& atEnd);                               // physical end or the next byte is 26
int AtEndOfLine(DosFile& file, bool& atEnd);                               // at end of file or the next byte is CR

// Files of memory: bytes mounted under a DOS name open for reading under it (matched ignoring
// case, before any file of the directory) until they are unmounted, so that whatever reads a file
// by its name reads them unchanged. Nothing of them ever reaches the disk, and their names are
// never host paths. Mounting a name again replaces its bytes; a file open on them keeps them.
// Only bytes in memory are mounted.
void MountFile(std::string_view dosName, SharedBytes bytes);
void UnmountFile(std::string_view dosName);
bool IsMountedFile(std::string_view dosName);

// A whole file's bytes for reads at any offset (a mounted file's own, else the file held open and
// read where ReadBytesAt asks, so that a large archive costs only what is read); a DOS error as
// the others.
int OpenBytesForReading(std::string_view name, SharedBytes& bytes);

// The current directory: a sub-folder entered by its DOS name (an alias too), or a host path
// given back by CurrentDirectory.
int ChangeDirectory(std::string_view name);
std::string CurrentDirectory();

// Why the last operation that failed did, for telling the user: the host's description of the
// error that stopped it ("Is a directory", "File too large"), or the layer's own reason where it
// refused by itself ("Is a symbolic link", "Read-only file").
std::string FileFailureReason();

// --- inline fast paths -------------------------------------------------------------------------

// The next byte without counting it as a read (the end-of-line and end-of-file tests).
inline int PeekUncounted(DosFile& file, int& byte)
{
    if (file.Position >= file.Filled) {
        if (int e = RefillFile(file)) return e;
        if (file.Position >= file.Filled) {
            byte = -1;
            return 0;
        }
    }
    byte = file.Buffer[file.Position];
    return 0;
}

void NoteInjectedFailure(int dosError);  // inside the layer: an injected failure as the reason

inline int PeekNextByte(DosFile& file, int& byte)
{
    if (int e = InjectedFileFailure(FileOperation::Read)) {
        NoteInjectedFailure(e);
        return e;
    }
    return PeekUncounted(file, byte);
}

inline int ReadNextByte(DosFile& file, int& byte)
{
    int e = PeekNextByte(file, byte);
    if (e == 0 && byte >= 0) ++file.Position;
    return e;
}

}  // namespace dos

// The file API as programs call it: unqualified, the way a DOS program's run-time library gives
// its file procedures, beside the console and keyboard of pc.h. Only here; the layer's inside
// (its errors, names and open-file bookkeeping) stays in dos.
using dos::AtEndOfFile;
using dos::AtEndOfLine;
using dos::BytesOf;
using dos::ChangeDirectory;
using dos::CloseFile;
using dos::CreateForWriting;
using dos::CurrentDirectory;
using dos::DosFile;
using dos::ExtensionOf;
using dos::FileFailureReason;
using dos::FindFirst;
using dos::FindNext;
using dos::HasExtensionOf;
using dos::HostNameAsDosText;
using dos::HostPathForDosName;
using dos::IsMountedFile;
using dos::MountFile;
using dos::OpenBytesForReading;
using dos::OpenForAppending;
using dos::OpenForReading;
using dos::PeekNextByte;
using dos::ReadBytesAt;
using dos::ReadLineChars;
using dos::ReadNextByte;
using dos::RefillFile;
using dos::SameIgnoringCase;
using dos::SearchRecord;
using dos::SeekToTail;
using dos::SharedBytes;
using dos::SizeOf;
using dos::SkipRestOfLine;
using dos::UnmountFile;
using dos::UpperCase;
using dos::WriteBytes;
using dos::WriteLineEnd;
namespace DosAttribute = dos::DosAttribute;
