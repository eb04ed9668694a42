#include "formats/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <unordered_map>

#include "formats/archive_names.h"

namespace formats {

using dos::SharedBytes;

namespace {

// The names of a listing together stay below this; an archive of more is listed in part.
constexpr std::size_t ListingNameBudget = std::size_t{32} << 20;
constexpr std::size_t ChunkBytes = 64 * 1024, SoughtChunkBytes = 4 * 1024;

// The archive library converts the names it knows the charset of (7z, RAR5, flagged ZIP
// names, pax) into the charset of the calling thread's locale: under a UTF-8 one every such
// name comes out as UTF-8, and names of unknown charset come out as stored.
locale_t Utf8Locale()
{
    static const locale_t Locale = [] {
        locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return made != static_cast<locale_t>(nullptr) ? made : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", nullptr);
    }();
    return Locale;
}

locale_t EnterUtf8()
{
    const locale_t utf8 = Utf8Locale();
    return utf8 != static_cast<locale_t>(nullptr) ? uselocale(utf8) : static_cast<locale_t>(nullptr);
}

void Leave(locale_t previous)
{
    if (previous != static_cast<locale_t>(nullptr)) uselocale(previous);
}

std::string ErrorOf(archive* reader)
{
    const char* text = archive_error_string(reader);
    return text != nullptr && *text != 0 ? text : "unknown error";
}

// Where the library stands in an archive on the disk, and the chunk it was given last.
struct DiskSource {
    const SharedBytes* Bytes = nullptr;
    std::uint64_t Position = 0;
    // The next read follows a seek: most likely to a header, so it is kept short, and a listing
    // that visits every member's header reads little more than the headers.
    bool Sought = true;
    std::vector<std::uint8_t> Chunk;
};

la_ssize_t ReadDisk(archive* reader, void* data, const void** buffer)
{
    auto* source = static_cast<DiskSource*>(data);
    source->Chunk.resize(ChunkBytes);
    const std::size_t wanted = source->Sought ? SoughtChunkBytes : ChunkBytes;
    source->Sought = false;
    const std::int64_t got =
        dos::ReadBytesAt(*source->Bytes, source->Position, std::span(source->Chunk.data(), wanted));
    if (got < 0) {
        archive_set_error(reader, EIO, "cannot read the archive: %s", std::strerror(errno));
        return ARCHIVE_FATAL;
    }
    source->Position += static_cast<std::uint64_t>(got);
    *buffer = source->Chunk.data();
    return static_cast<la_ssize_t>(got);
}

la_int64_t SkipDisk(archive*, void* data, la_int64_t request)
{
    auto* source = static_cast<DiskSource*>(data);
    const std::uint64_t size = dos::SizeOf(*source->Bytes);
    const std::uint64_t left = size > source->Position ? size - source->Position : 0;
    const std::uint64_t skipped = std::min(static_cast<std::uint64_t>(std::max<la_int64_t>(request, 0)), left);
    source->Position += skipped;
    source->Sought = true;
    return static_cast<la_int64_t>(skipped);
}

la_int64_t SeekDisk(archive*, void* data, la_int64_t offset, int whence)
{
    auto* source = static_cast<DiskSource*>(data);
    const auto size = static_cast<la_int64_t>(dos::SizeOf(*source->Bytes));
    const la_int64_t base = whence == SEEK_END   ? size
                            : whence == SEEK_CUR ? static_cast<la_int64_t>(source->Position)
                                                 : 0;
    if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) return ARCHIVE_FATAL;
    source->Position = static_cast<std::uint64_t>(base + offset);
    source->Sought = true;
    return base + offset;
}

// A reader over the bytes (source holds its place in bytes on the disk, and outlives it), or
// nullptr with the reason in error. Only the archive formats: the library's text formats would
// take an NFO for an archive (and one of them opens host files).
archive* OpenReader(const SharedBytes& bytes, DiskSource& source, std::string& error)
{
    archive* reader = archive_read_new();
    if (reader == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    archive_read_support_filter_all(reader);
    archive_read_support_format_7zip(reader);
    archive_read_support_format_ar(reader);
    archive_read_support_format_cab(reader);
    archive_read_support_format_cpio(reader);
    archive_read_support_format_iso9660(reader);
    archive_read_support_format_lha(reader);
    archive_read_support_format_rar(reader);
    archive_read_support_format_rar5(reader);
    archive_read_support_format_tar(reader);
    archive_read_support_format_xar(reader);
    archive_read_support_format_zip(reader);
    // LHA names without a charset of their own are DOS ones: code page 437, not the Japanese
    // code page the library would assume.
    archive_read_set_options(reader, "lha:hdrcharset=CP437");
    int opened = ARCHIVE_FATAL;
    if (bytes.Disk) {
        source.Bytes = &bytes;
        archive_read_set_callback_data(reader, &source);
        archive_read_set_read_callback(reader, ReadDisk);
        archive_read_set_skip_callback(reader, SkipDisk);
        archive_read_set_seek_callback(reader, SeekDisk);
        opened = archive_read_open1(reader);
    } else {
        static const std::uint8_t Nothing = 0;
        const void* data = bytes.View.empty() ? &Nothing : bytes.View.data();
        opened = archive_read_open_memory(reader, data, bytes.View.size());
    }
    if (opened != ARCHIVE_OK) {
        error = ErrorOf(reader);
        archive_read_free(reader);
        return nullptr;
    }
    return reader;
}

SharedBytes InMemory(std::span<const std::uint8_t> bytes) { return {bytes, nullptr, nullptr}; }

std::string WideToUtf8(const wchar_t* wide)
{
    std::string out;
    for (; *wide != 0; ++wide) {
        auto code = static_cast<std::uint32_t>(static_cast<std::int32_t>(*wide));
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = U'?';
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// The entry's name as the library gives it; a name it could not convert comes from its wide
// form, else it is a lone '?'.
std::string NameOf(archive_entry* entry)
{
    if (const char* name = archive_entry_pathname(entry)) return name;
    if (const char* name = archive_entry_pathname_utf8(entry)) return name;
    if (const wchar_t* name = archive_entry_pathname_w(entry)) return WideToUtf8(name);
    return "?";
}

// Without the "./" in front that tar puts on every member, and the '/' behind a folder.
std::string TidyPath(std::string path)
{
    std::size_t start = 0;
    while (path.compare(start, 2, "./") == 0) start += 2;
    path.erase(0, start);
    while (!path.empty() && path.back() == '/') path.pop_back();
    if (path.size() > MaxMemberNameBytes) path.resize(MaxMemberNameBytes);
    return path;
}

MemberKind KindOf(archive_entry* entry)
{
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG: return archive_entry_hardlink(entry) != nullptr ? MemberKind::Other : MemberKind::File;
    case AE_IFDIR: return MemberKind::Folder;
    case AE_IFLNK: return MemberKind::Symlink;
    default: return MemberKind::Other;
    }
}

// The archive's kind in a word, with the compression around it for the tar family.
std::string ArchiveKindOf(archive* reader)
{
    std::string kind;
    switch (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP: kind = "ZIP"; break;
    case ARCHIVE_FORMAT_LHA: kind = "LHA"; break;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5: kind = "RAR"; break;
    case ARCHIVE_FORMAT_7ZIP: kind = "7z"; break;
    case ARCHIVE_FORMAT_TAR: kind = "tar"; break;
    case ARCHIVE_FORMAT_CPIO: kind = "cpio"; break;
    case ARCHIVE_FORMAT_ISO9660: kind = "ISO"; break;
    case ARCHIVE_FORMAT_CAB: kind = "CAB"; break;
    case ARCHIVE_FORMAT_XAR: kind = "XAR"; break;
    case ARCHIVE_FORMAT_AR: kind = "ar"; break;
    default: kind = "unknown"; break;
    }
    switch (archive_filter_count(reader) > 1 ? archive_filter_code(reader, 0) : ARCHIVE_FILTER_NONE) {
    case ARCHIVE_FILTER_GZIP: return kind + ".gz";
    case ARCHIVE_FILTER_BZIP2: return kind + ".bz2";
    case ARCHIVE_FILTER_XZ: return kind + ".xz";
    case ARCHIVE_FILTER_NONE: return kind;
    default: return kind + "." + (archive_filter_name(reader, 0) ? archive_filter_name(reader, 0) : "?");
    }
}

bool IsZip(archive* reader) { return (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP; }

// Formats that store each member as it is (any compression is around the whole archive): a
// member's data can only fail to read where the archive ends early, which its listing says.
bool StoresMembersAsTheyAre(archive* reader)
{
    switch (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_TAR:
    case ARCHIVE_FORMAT_CPIO:
    case ARCHIVE_FORMAT_AR: return true;
    default: return false;
    }
}

// What a ZIP's central directory says of a name: its UTF-8 flag, and its method where every
// member of that name has the same one.
struct ZipNameFacts {
    bool Utf8 = false;
    int Method = -1;  // -1: names alike with methods unlike
};
constexpr int ZipStored = 0, ZipDeflated = 8;

ArchiveListing List(const SharedBytes& bytes)
{
    ArchiveListing listing;
    DiskSource source;
    archive* reader = OpenReader(bytes, source, listing.Error);
    if (reader == nullptr) return listing;
    listing.IsArchive = true;

    // Whether each ZIP name carries the UTF-8 flag, and its method; a name the directory does not
    // hold came from a Unicode extra field.
    std::unordered_map<std::string, ZipNameFacts> zipNames;
    bool zipNamesRead = false;
    std::size_t nameBytes = 0;
    std::size_t entries = 0;
    std::vector<ArchiveMember> members;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF) break;
        if (status < ARCHIVE_WARN) {
            listing.EndsEarly = "archive ends early after " + std::to_string(entries) +
                                (entries == 1 ? " member: " : " members: ") + ErrorOf(reader);
            break;
        }
        if (entries == MaxArchiveEntries) {
            listing.LeftOut = "more than " + std::to_string(MaxArchiveEntries) + " entries: the rest is left out";
            break;
        }
        const std::size_t index = entries++;
        if (listing.Format.empty()) {
            listing.Format = archive_format_name(reader) ? archive_format_name(reader) : "";
            listing.Kind = ArchiveKindOf(reader);
        }
        ArchiveMember member;
        member.Entry = index;
        const std::string stored = NameOf(entry);
        member.Path = TidyPath(stored);
        if (member.Path.empty()) continue;  // the archive's own top folder
        if (nameBytes + 2 * member.Path.size() > ListingNameBudget) {
            listing.LeftOut =
                "the names pass " + std::to_string(ListingNameBudget >> 20) + " MiB: the rest is left out";
            break;
        }
        member.Kind = KindOf(entry);
        member.SizeKnown = archive_entry_size_is_set(entry) != 0;
        member.Size =
            member.SizeKnown ? static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0)) : 0;
        member.Encrypted = archive_entry_is_encrypted(entry) != 0;
        bool unpacks = StoresMembersAsTheyAre(reader);
        if (IsZip(reader)) {
            if (!zipNamesRead) {
                for (ZipName& name : ZipCentralNames(bytes)) {
                    const auto [at, added] =
                        zipNames.try_emplace(std::move(name.Name), ZipNameFacts{name.Utf8, name.Method});
                    if (!added && at->second.Method != name.Method) at->second.Method = -1;
                }
                zipNamesRead = true;
            }
            const auto found = zipNames.find(stored);
            member.UnicodeName = found == zipNames.end() ? !zipNames.empty() && IsUtf8(stored) : found->second.Utf8;
            unpacks =
                found != zipNames.end() && (found->second.Method == ZipStored || found->second.Method == ZipDeflated);
        } else {
            member.UnicodeName = IsUtf8(stored);
        }
        member.DisplayName = ArchiveDisplayName(member.Path, member.UnicodeName);
        nameBytes += member.Path.size() + member.DisplayName.size();
        // A first byte tells a method the library cannot unpack (and a damaged member) at once.
        // Where the header already says it can, the member is left unread: the library would
        // unpack a whole buffer of it for that byte.
        if (member.Kind == MemberKind::File && !member.Encrypted && !unpacks &&
            !(member.SizeKnown && member.Size == 0)) {
            std::uint8_t first = 0;
            if (archive_read_data(reader, &first, 1) < 0) member.CannotUnpack = "cannot unpack: " + ErrorOf(reader);
        }
        members.push_back(std::move(member));
    }
    archive_read_free(reader);
    if (!AddImpliedFolders(members, ListingNameBudget - std::min(nameBytes, ListingNameBudget)) &&
        listing.LeftOut.empty())
        listing.LeftOut =
            "the names pass " + std::to_string(ListingNameBudget >> 20) + " MiB: some folders are left out";
    listing.Members = std::move(members);
    return listing;
}

// Whether the member of the header can be read; if not, result says why.
bool Readable(archive_entry* header, MemberData& result)
{
    if (archive_entry_is_encrypted(header) != 0) {
        result.Outcome = MemberOutcome::Encrypted;
        result.Reason = "password-protected";
        return false;
    }
    if (KindOf(header) != MemberKind::File) {
        result.Outcome = MemberOutcome::Failed;
        result.Reason = "not a file";
        return false;
    }
    return true;
}

// Opens the archive at the entry, or says why not. On success the reader is left at its data.
archive* OpenAtEntry(const SharedBytes& bytes, DiskSource& source, std::size_t entry, MemberData& result)
{
    archive* reader = OpenReader(bytes, source, result.Reason);
    if (reader == nullptr) return nullptr;
    for (std::size_t index = 0;; ++index) {
        archive_entry* header = nullptr;
        const int status = archive_read_next_header(reader, &header);
        if (status == ARCHIVE_EOF || status < ARCHIVE_WARN) {
            result.Outcome = status == ARCHIVE_EOF ? MemberOutcome::NoSuchMember : MemberOutcome::Failed;
            result.Reason = status == ARCHIVE_EOF ? "no such member" : ErrorOf(reader);
            break;
        }
        if (index < entry) continue;
        if (Readable(header, result)) return reader;
        break;
    }
    archive_read_free(reader);
    return nullptr;
}

// Streams the member the reader stands at through take(chunk), counting its bytes against limit.
template <typename Take>
void Stream(archive* reader, std::uint64_t limit, MemberData& result, Take take)
{
    std::array<std::uint8_t, ChunkBytes> chunk{};
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, chunk.data(), chunk.size());
        if (got < 0) {
            result.Outcome = MemberOutcome::Failed;
            result.Reason = ErrorOf(reader);
            return;
        }
        if (got == 0) {
            result.Outcome = MemberOutcome::Read;
            return;
        }
        result.Size += static_cast<std::uint64_t>(got);
        if (result.Size > limit) {
            result.Outcome = MemberOutcome::TooLarge;
            result.Reason = "too large: more than " + std::to_string(limit) + " bytes";
            return;
        }
        take(std::span<const std::uint8_t>(chunk.data(), static_cast<std::size_t>(got)));
    }
}

// The tail of what has streamed by, with the chunk behind it, kept to tailBytes.
void KeepTail(std::vector<std::uint8_t>& tail, std::span<const std::uint8_t> chunk, std::size_t tailBytes)
{
    if (chunk.size() >= tailBytes) {
        tail.assign(chunk.end() - static_cast<std::ptrdiff_t>(tailBytes), chunk.end());
        return;
    }
    const std::size_t keep = std::min(tail.size(), tailBytes - chunk.size());
    tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(keep));
    tail.insert(tail.end(), chunk.begin(), chunk.end());
}

void Drop(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    bytes.shrink_to_fit();
}

}  // namespace

ArchiveListing ListArchive(const SharedBytes& archive)
{
    const locale_t previous = EnterUtf8();
    ArchiveListing listing = List(archive);
    Leave(previous);
    return listing;
}

ArchiveListing ListArchive(std::span<const std::uint8_t> archive) { return ListArchive(InMemory(archive)); }

MemberData ReadMember(const SharedBytes& archive, std::size_t entry, std::uint64_t limit)
{
    const locale_t previous = EnterUtf8();
    MemberData result;
    DiskSource source;
    if (::archive* reader = OpenAtEntry(archive, source, entry, result)) {
        Stream(reader, limit, result, [&](std::span<const std::uint8_t> chunk) {
            // Grown by doubling but never past the limit, whatever the member claims.
            const std::size_t needed = result.Bytes.size() + chunk.size();
            if (needed > result.Bytes.capacity())
                result.Bytes.reserve(static_cast<std::size_t>(
                    std::min<std::uint64_t>(std::max(needed, 2 * result.Bytes.capacity()), limit)));
            result.Bytes.insert(result.Bytes.end(), chunk.begin(), chunk.end());
        });
        archive_read_free(reader);
    }
    if (result.Outcome != MemberOutcome::Read) Drop(result.Bytes);
    Leave(previous);
    return result;
}

MemberData ReadMember(std::span<const std::uint8_t> archive, std::size_t entry, std::uint64_t limit)
{
    return ReadMember(InMemory(archive), entry, limit);
}

MemberData ReadMemberTail(const SharedBytes& archive, std::size_t entry, std::size_t tailBytes, std::uint64_t limit)
{
    const locale_t previous = EnterUtf8();
    MemberData result;
    DiskSource source;
    if (::archive* reader = OpenAtEntry(archive, source, entry, result)) {
        Stream(reader, limit, result,
               [&](std::span<const std::uint8_t> chunk) { KeepTail(result.Bytes, chunk, tailBytes); });
        archive_read_free(reader);
    }
    if (result.Outcome != MemberOutcome::Read) Drop(result.Bytes);
    Leave(previous);
    return result;
}

std::vector<MemberData> ReadMemberTails(const SharedBytes& archive, std::span<const std::size_t> entries,
                                        std::size_t tailBytes, std::uint64_t limit)
{
    std::vector<MemberData> results(entries.size());
    if (entries.empty()) return results;
    // The places in results of each entry asked for, by entry.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return entries[a] < entries[b]; });
    const locale_t previous = EnterUtf8();
    DiskSource source;
    std::string error;
    ::archive* reader = OpenReader(archive, source, error);
    std::size_t next = 0;  // in order
    for (std::size_t index = 0; reader != nullptr && next < order.size(); ++index) {
        archive_entry* header = nullptr;
        const int status = archive_read_next_header(reader, &header);
        if (status == ARCHIVE_EOF || status < ARCHIVE_WARN) {
            const MemberOutcome outcome = status == ARCHIVE_EOF ? MemberOutcome::NoSuchMember : MemberOutcome::Failed;
            const std::string reason = status == ARCHIVE_EOF ? "no such member" : ErrorOf(reader);
            for (; next < order.size(); ++next) {
                results[order[next]].Outcome = outcome;
                results[order[next]].Reason = reason;
            }
            break;
        }
        if (entries[order[next]] != index) continue;
        MemberData& result = results[order[next]];
        if (Readable(header, result))
            Stream(reader, limit, result,
                   [&](std::span<const std::uint8_t> chunk) { KeepTail(result.Bytes, chunk, tailBytes); });
        if (result.Outcome != MemberOutcome::Read) Drop(result.Bytes);
        // An entry asked for twice gets the same answer.
        for (++next; next < order.size() && entries[order[next]] == index; ++next) results[order[next]] = result;
    }
    if (reader != nullptr) archive_read_free(reader);
    for (; next < order.size(); ++next) {  // no reader: the archive's own reason
        results[order[next]].Outcome = MemberOutcome::Failed;
        results[order[next]].Reason = error;
    }
    Leave(previous);
    return results;
}

MemberData ReadMemberTail(std::span<const std::uint8_t> archive, std::size_t entry, std::size_t tailBytes,
                          std::uint64_t limit)
{
    return ReadMemberTail(InMemory(archive), entry, tailBytes, limit);
}

std::vector<MemberData> ReadMemberTails(std::span<const std::uint8_t> archive, std::span<const std::size_t> entries,
                                        std::size_t tailBytes, std::uint64_t limit)
{
    return ReadMemberTails(InMemory(archive), entries, tailBytes, limit);
}

}  // namespace formats
