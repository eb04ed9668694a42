#include "formats/archive_names.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/display/utf8.h"
#include "platform/dos/dos_names.h"

namespace formats {

namespace {

std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

bool SignatureAt(std::span<const std::uint8_t> bytes, std::size_t at, const char* signature)
{
    return at + 4 <= bytes.size() && std::memcmp(bytes.data() + at, signature, 4) == 0;
}

constexpr std::size_t EndRecordBytes = 22, CentralHeaderBytes = 46;
constexpr std::uint32_t Utf8Flag = 1U << 11;

}  // namespace

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t codePoint = 0;
        const std::size_t length = display::DecodeUtf8(bytes.substr(i), codePoint);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string ArchiveDisplayName(std::string_view name, bool unicode)
{
    return unicode ? dos::HostNameAsDosText(name) : std::string(name);
}

std::vector<ZipName> ZipCentralNames(const dos::SharedBytes& archive)
{
    std::vector<ZipName> names;
    const std::uint64_t archiveSize = dos::SizeOf(archive);
    if (archiveSize < EndRecordBytes) return names;
    // The end record sits last, behind a comment of up to 65535 bytes: only that much is read.
    const std::uint64_t tailStart = archiveSize - std::min<std::uint64_t>(archiveSize, EndRecordBytes + 65535);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(archiveSize - tailStart));
    const std::int64_t tailRead = dos::ReadBytesAt(archive, tailStart, tail);
    if (tailRead < static_cast<std::int64_t>(EndRecordBytes)) return names;
    tail.resize(static_cast<std::size_t>(tailRead));
    std::size_t endInTail = tail.size() - EndRecordBytes;
    while (!SignatureAt(tail, endInTail, "PK\5\6")) {
        if (endInTail == 0) return names;
        --endInTail;
    }
    const std::uint64_t end = tailStart + endInTail;
    const std::uint32_t count = Little(tail, endInTail + 10, 2);
    const std::uint32_t size = Little(tail, endInTail + 12, 4);
    std::uint64_t at = Little(tail, endInTail + 16, 4);
    tail = {};

    // The directory, header by header through a window of it, so that what it costs stays the
    // window's whatever the directory claims.
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;
    auto load = [&](std::uint64_t from, std::size_t bytes) {
        if (from >= windowStart && from + bytes <= windowStart + window.size()) return true;
        window.resize(std::max<std::size_t>(bytes, 64 * 1024));
        const std::int64_t got = dos::ReadBytesAt(archive, from, window);
        window.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        windowStart = from;
        return window.size() >= bytes;
    };
    auto signatureAt = [&](std::uint64_t from) {
        return load(from, 4) && SignatureAt(window, static_cast<std::size_t>(from - windowStart), "PK\1\2");
    };
    // A self-extracting archive has its program in front: the directory then ends where the end
    // record starts.
    if (!signatureAt(at) && size <= end) at = end - size;
    for (std::uint32_t i = 0; i < count && signatureAt(at); ++i) {
        if (!load(at, CentralHeaderBytes)) break;
        const std::size_t header = static_cast<std::size_t>(at - windowStart);
        const std::size_t nameLength = Little(window, header + 28, 2);
        const std::size_t extraLength = Little(window, header + 30, 2);
        const std::size_t commentLength = Little(window, header + 32, 2);
        ZipName name;
        name.Utf8 = (Little(window, header + 8, 2) & Utf8Flag) != 0;
        name.Method = static_cast<std::uint16_t>(Little(window, header + 10, 2));
        if (!load(at, CentralHeaderBytes + nameLength)) break;
        const std::size_t nameAt = static_cast<std::size_t>(at - windowStart) + CentralHeaderBytes;
        name.Name.assign(reinterpret_cast<const char*>(window.data() + nameAt), nameLength);
        names.push_back(std::move(name));
        at += CentralHeaderBytes + nameLength + extraLength + commentLength;
    }
    return names;
}

bool AddImpliedFolders(std::vector<ArchiveMember>& members, std::size_t nameBudget)
{
    std::unordered_set<std::string> folders;
    for (const ArchiveMember& member : members)
        if (member.Kind == MemberKind::Folder) folders.insert(member.Path);
    bool complete = true;
    std::vector<ArchiveMember> out;
    out.reserve(members.size());
    for (ArchiveMember& member : members) {
        for (std::size_t slash = member.Path.find('/', 1); slash != std::string::npos && complete;
             slash = member.Path.find('/', slash + 1)) {
            std::string folder = member.Path.substr(0, slash);
            if (folders.contains(folder)) continue;
            if (2 * folder.size() > nameBudget) {
                complete = false;
                break;
            }
            nameBudget -= 2 * folder.size();
            ArchiveMember implied;
            implied.DisplayName = ArchiveDisplayName(folder, member.UnicodeName);
            implied.UnicodeName = member.UnicodeName;
            implied.Kind = MemberKind::Folder;
            implied.Implied = true;
            implied.Entry = NoEntry;
            implied.Path = folder;
            folders.insert(std::move(folder));
            out.push_back(std::move(implied));
        }
        out.push_back(std::move(member));
    }
    members = std::move(out);
    return complete;
}

}  // namespace formats
