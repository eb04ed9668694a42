#include "formats/archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <algorithm>
#include <array>
#include <cwchar>
#include <unordered_map>

#include "formats/archive_names.h"

namespace formats {

namespace {

// The names of a listing together stay below this; an archive of more is listed in part.
constexpr std::size_t ListingNameBudget = std::size_t{32} << 20;
constexpr std::size_t ChunkBytes = 64 * 1024;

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

// A reader over the bytes, or nullptr with the reason in error. Only the archive formats: the
// library's text formats would take an NFO for an archive (and one of them opens host files).
archive* OpenReader(std::span<const std::uint8_t> bytes, std::string& error)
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
    static const std::uint8_t Nothing = 0;
    const void* data = bytes.empty() ? &Nothing : bytes.data();
    if (archive_read_open_memory(reader, data, bytes.size()) != ARCHIVE_OK) {
        error = ErrorOf(reader);
        archive_read_free(reader);
        return nullptr;
    }
    return reader;
}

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

ArchiveListing List(std::span<const std::uint8_t> bytes)
{
    ArchiveListing listing;
    archive* reader = OpenReader(bytes, listing.Error);
    if (reader == nullptr) return listing;
    listing.IsArchive = true;

    // Whether each ZIP name carries the UTF-8 flag; a name the directory does not hold came from
    // a Unicode extra field.
    std::unordered_map<std::string, bool> zipUtf8;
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
        if (IsZip(reader)) {
            if (!zipNamesRead) {
                for (ZipName& name : ZipCentralNames(bytes)) zipUtf8.emplace(std::move(name.Name), name.Utf8);
                zipNamesRead = true;
            }
            const auto found = zipUtf8.find(stored);
            member.UnicodeName = found == zipUtf8.end() ? !zipUtf8.empty() && IsUtf8(stored) : found->second;
        } else {
            member.UnicodeName = IsUtf8(stored);
        }
        member.DisplayName = ArchiveDisplayName(member.Path, member.UnicodeName);
        nameBytes += member.Path.size() + member.DisplayName.size();
        // A first byte tells a method the library cannot unpack (and a damaged member) at once.
        if (member.Kind == MemberKind::File && !member.Encrypted && !(member.SizeKnown && member.Size == 0)) {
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

// Opens the archive at the entry, or says why not. On success the reader is left at its data.
archive* OpenAtEntry(std::span<const std::uint8_t> bytes, std::size_t entry, MemberData& result)
{
    archive* reader = OpenReader(bytes, result.Reason);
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
        if (archive_entry_is_encrypted(header) != 0) {
            result.Outcome = MemberOutcome::Encrypted;
            result.Reason = "password-protected";
        } else if (KindOf(header) != MemberKind::File) {
            result.Outcome = MemberOutcome::Failed;
            result.Reason = "not a file";
        } else {
            return reader;
        }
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

void Drop(std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    bytes.shrink_to_fit();
}

}  // namespace

ArchiveListing ListArchive(std::span<const std::uint8_t> archive)
{
    const locale_t previous = EnterUtf8();
    ArchiveListing listing = List(archive);
    Leave(previous);
    return listing;
}

MemberData ReadMember(std::span<const std::uint8_t> archive, std::size_t entry, std::uint64_t limit)
{
    const locale_t previous = EnterUtf8();
    MemberData result;
    if (::archive* reader = OpenAtEntry(archive, entry, result)) {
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

MemberData ReadMemberTail(std::span<const std::uint8_t> archive, std::size_t entry, std::size_t tailBytes,
                          std::uint64_t limit)
{
    const locale_t previous = EnterUtf8();
    MemberData result;
    if (::archive* reader = OpenAtEntry(archive, entry, result)) {
        std::vector<std::uint8_t>& tail = result.Bytes;
        Stream(reader, limit, result, [&](std::span<const std::uint8_t> chunk) {
            if (chunk.size() >= tailBytes) {
                tail.assign(chunk.end() - static_cast<std::ptrdiff_t>(tailBytes), chunk.end());
                return;
            }
            const std::size_t keep = std::min(tail.size(), tailBytes - chunk.size());
            tail.erase(tail.begin(), tail.end() - static_cast<std::ptrdiff_t>(keep));
            tail.insert(tail.end(), chunk.begin(), chunk.end());
        });
        archive_read_free(reader);
    }
    if (result.Outcome != MemberOutcome::Read) Drop(result.Bytes);
    Leave(previous);
    return result;
}

}  // namespace formats
