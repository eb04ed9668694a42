// DOS names on a Linux file system: matched case-insensitively ("\" and ":" are ordinary
// characters). A directory search gives upper-case 8.3 names; a host name that is not a valid 8.3
// name comes back as an alias NAME~N.EXT, which opens again for reading (written, an alias is a
// new file of that name).
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/types.h"

namespace dos {

// The host path that a DOS name opens for reading (an existing file matched case-insensitively
// or through its alias, else the name as given); empty when the name cannot name a file here.
std::string HostPathForDosName(std::string_view name);

// A host name (UTF-8, as Linux file names mostly are) in the characters of code page 437, for
// showing it: a character the code page lacks, and a byte that is no UTF-8, become '?'.
std::string HostNameAsDosText(std::string_view host);

// Names compared and listed as DOS does it (the programs compare their names with these too).
char Upper(char c);
std::string UpperCase(std::string_view s);
bool SameIgnoringCase(std::string_view a, std::string_view b);
// The name's extension: what follows its dot, when a name stands before the dot; else empty.
std::string_view ExtensionOf(std::string_view name);
// Whether that extension is one of these, given without the dot, in any case.
bool HasExtensionOf(std::string_view name, std::initializer_list<std::string_view> extensions);
bool HasExtensionOf(std::string_view name, std::span<const std::string_view> extensions);

struct DirectoryName {
    std::string Host;
    ShortString<12> Dos;  // 8.3 at most: a short string, for folders of many names
};

// The names of a directory but "." and "..", in byte order; false (and errno in error) when it
// cannot be read.
bool ReadDirectory(const std::string& directory, std::vector<std::string>& names, int& error);

// The DOS name of every host name of a directory (given in byte order, and taken over): valid
// 8.3 names in upper case (the first of several that differ only in case), the rest as aliases
// NAME~N.EXT.
std::vector<DirectoryName> DosNames(std::vector<std::string> hosts);

// A name's directory part (with its '/', empty for none) and its file name.
void SplitPath(std::string_view name, std::string& directory, std::string& file);

}  // namespace dos
