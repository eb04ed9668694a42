// DOS names on a Linux file system: matching ignoring case, 8.3 names and their aliases, and host
// names shown in code page 437.
#include "platform/dos/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/tables.h"

using backend::Cp437ToUnicode;

namespace dos {

namespace {

bool ValidDosChar(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != '\0';
}

bool Valid83(std::string_view name)
{
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (char c : base)
        if (!ValidDosChar(c)) return false;
    for (char c : ext)
        if (!ValidDosChar(c)) return false;
    return true;
}

// The stem (up to six valid characters, upper case) and extension (up to three) of an alias.
void AliasParts(std::string_view host, std::string& stem, std::string& ext)
{
    while (!host.empty() && host.front() == '.') host.remove_prefix(1);
    std::size_t dot = host.rfind('.');
    std::string_view base = dot == std::string_view::npos ? host : host.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    stem.clear();
    ext.clear();
    for (char c : base)
        if (ValidDosChar(c) && stem.size() < 6) stem += Upper(c);
    for (char c : extension)
        if (ValidDosChar(c) && ext.size() < 3) ext += Upper(c);
    if (stem.empty()) stem = "_";
}

}  // namespace

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = Upper(c);
    return out;
}

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::string_view ExtensionOf(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view{} : name.substr(dot + 1);
}

bool HasExtensionOf(std::string_view name, std::span<const std::string_view> extensions)
{
    const std::string_view extension = ExtensionOf(name);
    if (extension.empty()) return false;
    for (std::string_view known : extensions)
        if (SameIgnoringCase(extension, known)) return true;
    return false;
}

bool HasExtensionOf(std::string_view name, std::initializer_list<std::string_view> extensions)
{
    return HasExtensionOf(name, std::span<const std::string_view>(extensions.begin(), extensions.size()));
}

bool ReadDirectory(const std::string& directory, std::vector<std::string>& names, int& error)
{
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        error = errno;
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return true;
}

// A folder may hold tens of thousands of names: which are taken is found by sorting indices, not
// by a set of copies.
std::vector<DirectoryName> DosNames(std::vector<std::string> hosts)
{
    std::vector<DirectoryName> out(hosts.size());
    std::vector<std::uint32_t> valid;  // the valid 8.3 names, by DOS name, the first of each kept
    std::vector<std::size_t> aliased;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        out[i].Host = std::move(hosts[i]);
        if (Valid83(out[i].Host)) {
            out[i].Dos = UpperCase(out[i].Host);
            valid.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::vector<std::string>().swap(hosts);
    std::stable_sort(valid.begin(), valid.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return out[a].Dos.View() < out[b].Dos.View(); });
    std::size_t kept = 0;
    for (std::size_t k = 0; k < valid.size(); ++k) {
        if (kept != 0 && out[valid[kept - 1]].Dos.View() == out[valid[k]].Dos.View()) {
            out[valid[k]].Dos = "";
            continue;
        }
        valid[kept++] = valid[k];
    }
    valid.resize(kept);
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].Dos.Length() == 0) aliased.push_back(i);
    auto validTaken = [&](const std::string& name) {
        auto at = std::lower_bound(valid.begin(), valid.end(), name, [&](std::uint32_t index, const std::string& n) {
            return out[index].Dos.View() < n;
        });
        return at != valid.end() && out[*at].Dos.View() == name;
    };
    std::set<std::string> aliases;
    std::map<std::string, int> lastNumber;
    for (std::size_t i : aliased) {
        std::string stem, ext;
        AliasParts(out[i].Host, stem, ext);
        int n = lastNumber[stem];
        std::string candidate;
        do {
            std::string tail = "~" + std::to_string(++n);
            candidate = stem.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
            if (!ext.empty()) candidate += "." + ext;
        } while (validTaken(candidate) || aliases.count(candidate));
        lastNumber[stem] = n;
        aliases.insert(candidate);
        out[i].Dos = candidate;
    }
    return out;
}

void SplitPath(std::string_view name, std::string& directory, std::string& file)
{
    std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) {
        directory.clear();
        file = std::string(name);
    } else {
        directory = std::string(name.substr(0, slash + 1));
        file = std::string(name.substr(slash + 1));
    }
}

namespace {

// The names of the directory last looked into, with their DOS names, kept while it stays the same
// directory unchanged: finding one file through its alias reads the whole directory, and a viewer
// with many files given by name would read it once per file.
struct NameCache {
    std::string Directory;
    dev_t Device = 0;
    ino_t Inode = 0;
    timespec Modified{};
    bool Valid = false;
    std::vector<DirectoryName> Names;
};
NameCache LookupCache;

// The host names of a directory (in byte order) with their DOS names; nullptr when it cannot be read.
const NameCache* DirectoryNames(const std::string& directory)
{
    struct stat st {};
    if (stat(directory.c_str(), &st) != 0) return nullptr;
    NameCache& cache = LookupCache;
    if (cache.Valid && cache.Directory == directory && cache.Device == st.st_dev && cache.Inode == st.st_ino &&
        cache.Modified.tv_sec == st.st_mtim.tv_sec && cache.Modified.tv_nsec == st.st_mtim.tv_nsec) {
        return &cache;
    }
    timespec readingStart{};
    clock_gettime(CLOCK_REALTIME, &readingStart);
    int error = 0;
    cache.Valid = false;
    std::vector<std::string> hosts;
    if (!ReadDirectory(directory, hosts, error)) return nullptr;
    cache.Names = DosNames(std::move(hosts));
    cache.Directory = directory;
    cache.Device = st.st_dev;
    cache.Inode = st.st_ino;
    cache.Modified = st.st_mtim;
    // Directory times come from a coarse clock (a kernel tick, at most 10 ms): a change made just
    // after this reading could carry the same time as the last one. A reading is kept for the
    // next lookup only when it began well after the last change.
    constexpr std::int64_t MarginNanoseconds = 50'000'000;
    const std::int64_t sinceChange =
        (static_cast<std::int64_t>(readingStart.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 +
        (readingStart.tv_nsec - st.st_mtim.tv_nsec);
    cache.Valid = sinceChange > MarginNanoseconds;
    return &cache;
}

}  // namespace

std::string HostNameAsDosText(std::string_view host)
{
    static const std::map<char32_t, char> FromUnicode = [] {
        std::map<char32_t, char> table;
        for (int code = 255; code >= 1; --code)
            table[Cp437ToUnicode[static_cast<std::size_t>(code)]] = static_cast<char>(code);
        return table;
    }();
    std::string out;
    for (std::size_t i = 0; i < host.size();) {
        const auto lead = static_cast<unsigned char>(host[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length != 0 && i + length <= host.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(host[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // The shortest form only: an overlong one could smuggle a '/' or a control code in.
        static constexpr char32_t Least[5] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && code >= Least[length] && code <= 0x10FFFF;
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
        } else {
            auto found = FromUnicode.find(code);
            out += found != FromUnicode.end() && code >= 0x80 ? found->second : '?';
        }
        i += length;
    }
    return out;
}

std::string HostPathForDosName(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    std::string directory, file;
    SplitPath(name, directory, file);
    if (file.empty()) return std::string(name);
    std::string path = directory + file;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) return path;  // the name as given exists

    const NameCache* names = DirectoryNames(directory.empty() ? "." : directory);
    if (!names) return path;
    for (const DirectoryName& entry : names->Names)
        if (SameIgnoringCase(entry.Host, file)) return directory + entry.Host;
    if (file.find('~') != std::string::npos) {
        std::string wanted = UpperCase(file);
        for (const DirectoryName& entry : names->Names)
            if (entry.Dos.View() == wanted && entry.Dos.View() != UpperCase(entry.Host)) return directory + entry.Host;
    }
    return path;
}

}  // namespace dos
