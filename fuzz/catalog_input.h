// What the two catalogue targets share: the directory an input becomes (host file names
// separated by '/', a byte no file name holds, up to the first NUL; after that NUL the bytes of
// ZOLTAVU.LST, and no list file without a NUL), each file holding its own host name so that
// opening a catalogued name shows which file it reached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/dos/dosfile.h"

inline constexpr std::size_t MostFiles = 12;
inline constexpr std::string_view ListFileName = "ZOLTAVU.LST";

// A name that any DOS file layer takes as itself: one to eight letters, digits or '_', and the
// extension NFO or ANS in any case.
inline bool PlainlyCatalogued(std::string_view name)
{
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 8) return false;
    for (char c : name.substr(0, dot)) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    std::string extension = UpperCase(name.substr(dot + 1));
    return extension == "NFO" || extension == "ANS";
}

struct CatalogInput {
    std::set<std::string> Files;  // host names made
    bool Listed = false;          // a list file was made
    std::string_view List;        // its bytes
};

// Makes the input's files in the emptied scratch directory.
inline CatalogInput MakeCatalogDirectory(const std::uint8_t* data, std::size_t size)
{
    CatalogInput made;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t nul = input.find('\0');
    made.Listed = nul != std::string_view::npos;
    made.List = made.Listed ? input.substr(nul + 1) : std::string_view();
    std::string_view names = input.substr(0, nul);

    ClearScratch();
    while (!names.empty() && made.Files.size() < MostFiles) {
        std::size_t slash = names.find('/');
        std::string name(names.substr(0, slash));
        names = slash == std::string_view::npos ? std::string_view() : names.substr(slash + 1);
        // The list file comes only from after the NUL; "." and ".." are no files to make.
        if (name.empty() || name.size() > 255 || name == "." || name == ".." || UpperCase(name) == ListFileName)
            continue;
        if (!made.Files.insert(name).second) continue;
        WriteScratchFile(name, reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
    }
    if (made.Listed)
        WriteScratchFile(ListFileName, reinterpret_cast<const std::uint8_t*>(made.List.data()), made.List.size());
    return made;
}

// The whole file a DOS name opens, read byte by byte through the file layer.
inline std::string ReadThroughDosName(std::string_view name)
{
    static DosFile File;
    FUZZ_CHECK(OpenForReading(File, name) == 0);
    std::string content;
    for (;;) {
        int byte;
        FUZZ_CHECK(ReadNextByte(File, byte) == 0);
        if (byte < 0) break;
        content += static_cast<char>(byte);
        FUZZ_CHECK(content.size() <= 255);
    }
    FUZZ_CHECK(CloseFile(File) == 0);
    return content;
}
