#include "tests/formats/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cstring>
#include <stdexcept>

std::vector<std::uint8_t> MakeArchive(const ArchiveKind& kind, const std::vector<MemberToWrite>& entries)
{
    // The writer takes names in the charset of the thread's locale.
    const locale_t locale = newlocale(LC_CTYPE_MASK, kind.Utf8Names ? "C.UTF-8" : "C", nullptr);
    const locale_t previous = uselocale(locale);
    archive* writer = archive_write_new();
    if (kind.Format == "zip")
        archive_write_set_format_zip(writer);
    else if (kind.Format == "7z")
        archive_write_set_format_7zip(writer);
    else if (kind.Format == "cpio")
        archive_write_set_format_cpio_newc(writer);
    else
        archive_write_set_format_pax_restricted(writer);
    if (kind.Filter == "gzip") archive_write_add_filter_gzip(writer);
    if (!kind.Options.empty() && archive_write_set_options(writer, kind.Options.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("writer options: " + std::string(archive_error_string(writer)));
    if (kind.Options.find("encryption") != std::string::npos) archive_write_set_passphrase(writer, "secret");
    std::size_t room = 1 << 16;
    for (const MemberToWrite& entry : entries) room += 2 * entry.Data.size() + entry.Name.size() + 1024;
    std::vector<std::uint8_t> bytes(room);
    std::size_t used = 0;
    archive_write_open_memory(writer, bytes.data(), bytes.size(), &used);
    for (const MemberToWrite& member : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.Name.c_str());
        archive_entry_set_filetype(entry, member.Folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, member.Folder ? 0755 : 0644);
        archive_entry_set_size(entry, static_cast<la_int64_t>(member.Data.size()));
        archive_entry_set_mtime(entry, 820454400, 0);
        if (archive_write_header(writer, entry) < ARCHIVE_WARN)
            throw std::runtime_error("writer header: " + std::string(archive_error_string(writer)));
        if (!member.Data.empty()) archive_write_data(writer, member.Data.data(), member.Data.size());
        archive_entry_free(entry);
    }
    if (archive_write_close(writer) != ARCHIVE_OK)
        throw std::runtime_error("writer close: " + std::string(archive_error_string(writer)));
    archive_write_free(writer);
    uselocale(previous);
    freelocale(locale);
    bytes.resize(used);
    return bytes;
}

std::vector<std::size_t> ZipHeaders(const std::vector<std::uint8_t>& zip, const char* signature)
{
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + 4 <= zip.size(); ++i)
        if (std::memcmp(zip.data() + i, signature, 4) == 0) at.push_back(i);
    return at;
}

// An LHA archive of one stored member with a level-0 header, as DOS archivers wrote them: a
// name in code page 437 with no charset of its own.
std::vector<std::uint8_t> MakeStoredLha(const std::string& name, const std::string& data)
{
    std::uint16_t crc = 0;
    for (const char c : data) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    const auto word = [](std::uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
        return out;
    };
    const std::string header = "-lh0-" + word(static_cast<std::uint32_t>(data.size()), 4) +
                               word(static_cast<std::uint32_t>(data.size()), 4) + word(0x21000000, 4) + '\x20' + '\0' +
                               static_cast<char>(name.size()) + name + word(crc, 2);
    std::uint8_t sum = 0;
    for (const char c : header) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    const std::string archive =
        static_cast<char>(header.size()) + std::string(1, static_cast<char>(sum)) + header + data + '\0';
    return {archive.begin(), archive.end()};
}
