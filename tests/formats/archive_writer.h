// Archives made in the tests with libarchive's writer, in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MemberToWrite {
    std::string Name;
    std::string Data;
    bool Folder = false;
};

struct ArchiveKind {
    std::string Format;   // "zip", "7z", "tar", "cpio"
    std::string Filter;   // "", "gzip"
    std::string Options;  // writer options, e.g. "zip:compression=store"
    // Names taken as UTF-8 (ZIP: flagged as such); otherwise as bytes of no stated charset.
    bool Utf8Names = false;
};

std::vector<std::uint8_t> MakeArchive(const ArchiveKind& kind, const std::vector<MemberToWrite>& entries);

// Where each ZIP header starts: local headers ("PK\3\4") and central ones ("PK\1\2").
std::vector<std::size_t> ZipHeaders(const std::vector<std::uint8_t>& zip, const char* signature);

// An LHA archive of one stored member with a level-0 header, as DOS archivers wrote them: a name
// in code page 437 with no charset of its own (the library writes no LHA).
std::vector<std::uint8_t> MakeStoredLha(const std::string& name, const std::string& data);
