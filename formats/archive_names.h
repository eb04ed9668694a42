// Names of archive members: their display form in code page 437, the folders their paths
// imply, and which names of a ZIP say they are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/archive.h"

namespace formats {

bool IsUtf8(std::string_view bytes);

// A name in code page 437 bytes: a Unicode name converted ('?' for what the code page lacks),
// an old one as it is (the code page is what DOS archivers stored).
std::string ArchiveDisplayName(std::string_view name, bool unicode);

struct ZipName {
    std::string Name;
    bool Utf8 = false;         // general-purpose flag bit 11
    std::uint16_t Method = 0;  // how the member is compressed: 0 stored, 8 deflated, ...
};

// The names of a ZIP's central directory with their UTF-8 flag and method, in its order; empty
// when the bytes hold no readable central directory.
std::vector<ZipName> ZipCentralNames(const dos::SharedBytes& archive);

// The members with a folder entry added for every folder their paths imply and no entry names,
// each right before the first member inside it; nameBudget bounds the bytes of the names added
// (false when it ran out and some were left out).
bool AddImpliedFolders(std::vector<ArchiveMember>& members, std::size_t nameBudget);

}  // namespace formats
