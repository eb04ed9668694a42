// Art packs kept as archives (ZIP, LHA, RAR, 7z, tar and the compressed kinds), read into
// memory only: a listing of the members, and one member's bytes (or its last bytes) on demand.
// An archive is bytes in memory or a file read where the library asks for them (SharedBytes):
// nothing is ever written to disk, and a file that shrinks meanwhile reads as an archive that
// ends early. Every size read is bounded, so a member that claims little
// and unpacks to much (an archive bomb) costs at most the limit asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/dosfile.h"

namespace formats {

enum class MemberKind { File, Folder, Symlink, Other };

struct ArchiveMember {
    // The name as the archive stores it, with '/' between folders (no trailing '/'), UTF-8
    // where the archive declares Unicode names. Never a host path: "..", a leading '/' and a
    // backslash are ordinary characters of the name.
    std::string Path;
    // The same name in code page 437 bytes, for the screen.
    std::string DisplayName;
    bool UnicodeName = false;
    MemberKind Kind = MemberKind::File;
    // A folder that no entry of the archive names, implied by the paths of members inside it.
    bool Implied = false;
    std::uint64_t Size = 0;  // as the archive claims it (0 when it says nothing)
    bool SizeKnown = false;
    bool Encrypted = false;
    // "cannot unpack: <reason>" when a first read of the member already fails; empty otherwise.
    // Where the header tells that the library unpacks the member (a ZIP's stored or deflated
    // member, a tar's), nothing of it is read.
    std::string CannotUnpack;
    // Its place among the archive's own entries, for ReadMember (NoEntry for an implied folder).
    std::size_t Entry = 0;
};

inline constexpr std::size_t NoEntry = static_cast<std::size_t>(-1);
// The most entries a listing keeps; the rest of a larger archive is left out, and said.
inline constexpr std::size_t MaxArchiveEntries = 65535;
// The bytes of a member's name kept (the rest of a longer name is cut off).
inline constexpr std::size_t MaxMemberNameBytes = 4096;
inline constexpr std::uint64_t DefaultMemberLimit = std::uint64_t{64} << 20;

struct ArchiveListing {
    bool IsArchive = false;  // false: Error says why
    std::string Error;
    std::string Format;  // as the archive library names it, e.g. "ZIP 2.0 (deflation)"
    std::string Kind;    // short, for a list: "ZIP", "LHA", "RAR", "7z", "tar.gz", ...
    // In archive order, each implied folder right before the first member inside it.
    std::vector<ArchiveMember> Members;
    // On a corrupt or truncated archive: "archive ends early after 12 members: <reason>".
    std::string EndsEarly;
    // More than MaxArchiveEntries entries (or names past the listing's budget): a note saying so.
    std::string LeftOut;
};

// The listing of an archive, held in memory (a nested archive always is) or on the disk. Members
// are not unpacked beyond a first small read that finds those that cannot be.
ArchiveListing ListArchive(const dos::SharedBytes& archive);
ArchiveListing ListArchive(std::span<const std::uint8_t> archive);

enum class MemberOutcome { Read, TooLarge, Encrypted, Failed, NoSuchMember };

struct MemberData {
    MemberOutcome Outcome = MemberOutcome::Failed;
    std::vector<std::uint8_t> Bytes;  // Read: the member (or its tail); empty otherwise
    std::uint64_t Size = 0;           // the bytes the member unpacked to, as far as it was read
    std::string Reason;               // why not Read, in words
};

// One member (by ArchiveMember::Entry) unpacked into memory, stopping at limit bytes: a member
// that unpacks to more is TooLarge and keeps nothing.
MemberData ReadMember(const dos::SharedBytes& archive, std::size_t entry, std::uint64_t limit = DefaultMemberLimit);
MemberData ReadMember(std::span<const std::uint8_t> archive, std::size_t entry,
                      std::uint64_t limit = DefaultMemberLimit);

// The last tailBytes bytes of a member (all of it when shorter), streamed through so that no
// more than tailBytes are kept; a member that unpacks to more than limit is TooLarge.
MemberData ReadMemberTail(const dos::SharedBytes& archive, std::size_t entry, std::size_t tailBytes,
                          std::uint64_t limit = DefaultMemberLimit);
MemberData ReadMemberTail(std::span<const std::uint8_t> archive, std::size_t entry, std::size_t tailBytes,
                          std::uint64_t limit = DefaultMemberLimit);

// ReadMemberTail of several members at once (their entries in any order, each answered in its
// place), in one pass over the archive: a screenful of SAUCE records costs one opening of it.
std::vector<MemberData> ReadMemberTails(const dos::SharedBytes& archive, std::span<const std::size_t> entries,
                                        std::size_t tailBytes, std::uint64_t limit = DefaultMemberLimit);
std::vector<MemberData> ReadMemberTails(std::span<const std::uint8_t> archive, std::span<const std::size_t> entries,
                                        std::size_t tailBytes, std::uint64_t limit = DefaultMemberLimit);

}  // namespace formats
