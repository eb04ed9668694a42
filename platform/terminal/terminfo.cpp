/*
 * Finds a terminal type's compiled terminfo entry on disk and reads one number from it, the colour
 * count. The directory list is built first from the environment values passed in, then searched in
 * order for a file named after the terminal. That file's bytes go to a parser that works on memory
 * alone. Each failure along the way ends as -1, so a caller needs only one test.
 */
#include "platform/terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace terminal {

namespace {

constexpr int LegacyMagic = 0432;  // numbers of 16 bits
constexpr int WideMagic = 01036;   // numbers of 32 bits
constexpr int ColoursIndex = 13;   // "colors" (max_colors) among the numeric capabilities
constexpr std::size_t MaxEntryBytes = 1 << 16;

// Little-endian on any host. The cast restores the sign, so FF FF becomes -1, while 1A 01 becomes
// 282, which is octal 0432.
int Short(const unsigned char* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

}  // namespace

std::vector<std::string> TerminfoDirectories(const char* terminfo, const char* home, const char* terminfoDirs)
{
    static const char* const SystemDirectories[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    std::vector<std::string> directories;
    if (terminfo && *terminfo) directories.emplace_back(terminfo);
    if (home && *home) directories.push_back(std::string(home) + "/.terminfo");
    if (terminfoDirs && *terminfoDirs) {
        std::string list = terminfoDirs;
        std::size_t start = 0;
        // An empty entry expands in place: "a::b" gives a, the three system directories, then b. A
        // trailing colon leaves an empty last entry and counts too. Duplicates only cost repeated
        // lookups.
        for (;;) {
            std::size_t end = list.find(':', start);
            std::string entry = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (entry.empty()) {
                for (const char* system : SystemDirectories) directories.emplace_back(system);
            } else {
                directories.push_back(entry);
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    for (const char* system : SystemDirectories) directories.emplace_back(system);
    return directories;
}

int ColoursOfTerminfoEntry(const unsigned char* bytes, std::size_t count)
{
    if (count < 12) return -1;
    const int magic = Short(bytes);
    if (magic != LegacyMagic && magic != WideMagic) return -1;
    const int namesSize = Short(bytes + 2), boolCount = Short(bytes + 4), numberCount = Short(bytes + 6);
    // An entry may store fewer numbers than terminfo defines, so index 13 exists only when at
    // least 14 are present.
    if (namesSize < 0 || boolCount < 0 || numberCount <= ColoursIndex) return -1;
    // The numbers start on an even offset after the names and the booleans.
    std::size_t numbers = 12 + static_cast<std::size_t>(namesSize) + static_cast<std::size_t>(boolCount);
    // With 15 bytes of names and 38 booleans, 12 + 15 + 38 = 65 is rounded up to 66, and 16-bit
    // colours then lie at 66 + 26 = 92.
    numbers += numbers & 1;
    const std::size_t width = magic == WideMagic ? 4 : 2;
    const std::size_t at = numbers + ColoursIndex * width;
    // The sizes come from the file itself, so the position is checked against the bytes really
    // read.
    if (at + width > count) return -1;
    const unsigned char* p = bytes + at;
    const std::int32_t value =
        width == 2 ? Short(p)
                   : static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    // Negative: absent or cancelled.
    return value < 0 ? -1 : value;
}

int TerminfoColours(const char* term, const std::vector<std::string>& directories)
{
    // A name that could leave the database's directories is no terminal type.
    if (!term || !*term || std::strchr(term, '/') || term[0] == '.') return -1;
    char hex[3];
    // The cast keeps a byte above 127 from being sign-extended into more than two digits; "xterm"
    // gives "78".
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
    for (const std::string& directory : directories) {
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)}) {
            const std::string path = directory + "/" + sub + "/" + term;
            // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test then
            // rejects.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) continue;
            struct stat status {};
            if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
                ::close(fd);
                continue;
            }
            std::vector<unsigned char> bytes(MaxEntryBytes);
            std::size_t used = 0;
            // A read may return less than asked, so it repeats until end of file, an error or a
            // full buffer.
            for (;;) {
                const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
                if (n <= 0) break;
                used += static_cast<std::size_t>(n);
                if (used == bytes.size()) break;
            }
            ::close(fd);
            // The first regular file that opens decides, even if it yields -1; later directories
            // are not tried.
            return ColoursOfTerminfoEntry(bytes.data(), used);
        }
    }
    return -1;
}

}  // namespace terminal
