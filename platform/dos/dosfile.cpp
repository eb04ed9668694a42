// DOS text files on a Linux file system: reading, writing through a temporary and the rename,
// appending, and the open files at a reset and at the end.
#include "platform/dos/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/open_files.h"
#include "platform/pc/ending.h"
#include "platform/pc/run_control.h"

namespace dos {

namespace {

// What a file of memory has for a descriptor: open, but no host descriptor.
constexpr int MemoryDescriptor = std::numeric_limits<int>::max();

// --- open descriptors -------------------------------------------------------------------------

std::set<int> OpenDescriptors;

// A created or replaced file is written under a temporary name beside it and renamed over its
// own name by the close, so a save that fails leaves the earlier file (or none) instead of a
// part of the new one.
struct Replacement {
    std::string Temporary;  // host path of what has been written so far
    std::string Target;     // host path that the close gives it
    int LostBytes = 0;      // the error of a write that lost buffered bytes: the close discards the file
};
std::map<int, Replacement> Replacements;  // by descriptor

// The files of memory, by DOS name in upper case.
std::map<std::string, SharedBytes> Mounted;

const SharedBytes* MountedFile(std::string_view name)
{
    if (Mounted.empty()) return nullptr;
    auto found = Mounted.find(UpperCase(name));
    return found == Mounted.end() ? nullptr : &found->second;
}

int CloseDescriptor(DosFile& file)
{
    int error = 0;
    file.Memory.reset();
    file.MemoryBytes = {};
    file.MemoryOffset = 0;
    if (file.Descriptor >= 0 && file.Descriptor != MemoryDescriptor) {
        OpenDescriptors.erase(file.Descriptor);
        if (close(file.Descriptor) != 0 && errno != EINTR) error = DosError(errno, Doing::Writing);
    }
    file.Descriptor = -1;
    file.Writing = false;
    file.Position = file.Filled = 0;
    file.PhysicalEnd = false;
    return error;
}

int WriteBuffer(DosFile& file)
{
    std::size_t done = 0;
    while (done < file.Filled) {
        ssize_t n = write(file.Descriptor, file.Buffer.data() + done, file.Filled - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosError(errno, Doing::Writing);
        }
        if (n == 0) return Refused(DiskWriteError, "Nothing was written");
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int Flush(DosFile& file)
{
    int error = WriteBuffer(file);
    file.Filled = 0;
    if (error) {
        auto replacing = Replacements.find(file.Descriptor);
        if (replacing != Replacements.end() && replacing->second.LostBytes == 0) replacing->second.LostBytes = error;
    }
    return error;
}

// Makes the new bytes durable before the rename puts them in the old file's place, so a crash
// cannot leave the name on an empty file; on file systems that allocate late (or over the
// network) this is also where a full disk shows.
int SyncToDisk(int descriptor)
{
    while (fsync(descriptor) != 0) {
        if (errno == EINTR) continue;
        if (errno == EINVAL) return 0;  // a file system that cannot sync
        return DosError(errno, Doing::Writing);
    }
    return 0;
}

// --- opening ------------------------------------------------------------------------------------

int CheckReadable(const DosFile& file)
{
    if (file.Descriptor < 0) return Refused(FileNotOpen, "File not open");
    if (file.Writing) return Refused(FileNotOpenForInput, "File open for writing");
    return 0;
}

int CheckWritable(const DosFile& file)
{
    if (file.Descriptor < 0) return Refused(FileNotOpen, "File not open");
    if (!file.Writing) return Refused(FileNotOpenForOutput, "File open for reading");
    return 0;
}

void Adopt(DosFile& file, int fd, bool writing)
{
    OpenDescriptors.insert(fd);
    file.Descriptor = fd;
    file.Writing = writing;
    file.Position = file.Filled = 0;
    file.PhysicalEnd = false;
}

// Opens an existing file. Non-blocking, so that a FIFO or a device cannot hold the program in
// open(); only a regular file is kept.
int OpenDescriptor(DosFile& file, const std::string& path, int flags, bool writing)
{
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int error = errno;
        if (error == ELOOP && (flags & O_NOFOLLOW))
            return Refused(AccessDenied, "Is a symbolic link");  // became a link meanwhile
        if (error == ENOENT) {
            // DOS tells a missing directory from a missing file.
            std::size_t slash = path.rfind('/');
            struct stat dir {};
            if (slash != std::string::npos && slash > 0 &&
                (stat(path.substr(0, slash).c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)))
                return Refused(PathNotFound, "No such directory");
        }
        return DosError(error, Doing::Opening);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        int error = DosError(errno, Doing::Opening);
        close(fd);
        return error;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return Refused(AccessDenied, NotRegularReason(st));
    }
    int status = fcntl(fd, F_GETFL);
    if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    Adopt(file, fd, writing);
    return 0;
}

bool NoWriteBits(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The host path of a file to be written, or the DOS error that refuses it. Written files are
// regular files directly in the current directory: a name with a directory part is refused, and
// so is a link, a FIFO, a socket, a device or a directory under the name, and a file that is
// read-only (no write bits: the DOS attribute, which binds root as well). An existing file whose
// name differs only in case is the file; an alias is not, it names a file called otherwise.
int PathForWriting(std::string_view name, std::string& path, bool& exists, struct stat& st)
{
    exists = false;
    if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
        const std::string directory = slash == 0 ? std::string("/") : std::string(name.data(), slash);
        struct stat dir {};
        if (stat(directory.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode))
            return Refused(PathNotFound, "No such directory");
        return Refused(AccessDenied, "Not in the current directory");
    }
    path = std::string(name);
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return DosError(errno, Doing::Opening);
        std::vector<std::string> hosts;
        int error = 0;
        if (ReadDirectory(".", hosts, error)) {
            for (const std::string& host : hosts) {
                if (SameIgnoringCase(host, name) && lstat(host.c_str(), &st) == 0) {
                    path = host;
                    exists = true;
                    break;
                }
            }
        }
    } else {
        exists = true;
    }
    if (exists && !S_ISREG(st.st_mode)) return Refused(AccessDenied, NotRegularReason(st));
    if (exists && NoWriteBits(st)) return Refused(AccessDenied, "Read-only file");
    return 0;
}

// A new file beside the ones it may replace, made for this write alone (never an existing file
// or a link).
int CreateTemporary(std::string& path, mode_t mode)
{
    static std::uint64_t Sequence = 0;
    constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t n = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          (static_cast<std::uint64_t>(getpid()) << 40) ^ (++Sequence * 0x9E3779B97F4A7C15ull);
        std::string tag;
        for (int i = 0; i < 8; ++i, n /= 36) tag += Digits[n % 36];
        path = ".zolta-" + tag + ".tmp";
        int fd;
        do {
            fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

// --- open files at a reset and at the end -----------------------------------------------------

void DiscardUnfinishedFiles()
{
    for (auto& [fd, replacement] : Replacements) {
        close(fd);
        OpenDescriptors.erase(fd);
        unlink(replacement.Temporary.c_str());
    }
    Replacements.clear();
}

void CloseAllFiles()
{
    DiscardUnfinishedFiles();
    for (int fd : OpenDescriptors) close(fd);
    OpenDescriptors.clear();
    Mounted.clear();
}

namespace {

// Every ending of the program discards what it had not finished writing, before the exit
// procedures run.
[[maybe_unused]] const bool DiscardedAtEveryEnding = (machine::AddEndingStep(&DiscardUnfinishedFiles), true);

}  // namespace

// --- files ------------------------------------------------------------------------------------

SharedBytes BytesOf(std::vector<std::uint8_t> bytes)
{
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const std::span<const std::uint8_t> view(owner->data(), owner->size());
    return {view, std::move(owner), nullptr};
}

void MountFile(std::string_view dosName, SharedBytes bytes) { Mounted[UpperCase(dosName)] = std::move(bytes); }

void UnmountFile(std::string_view dosName) { Mounted.erase(UpperCase(dosName)); }

bool IsMountedFile(std::string_view dosName) { return MountedFile(dosName) != nullptr; }

std::uint64_t SizeOf(const SharedBytes& bytes)
{
    if (!bytes.Disk) return bytes.View.size();
    struct stat st {};
    return fstat(*bytes.Disk, &st) == 0 ? static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)) : 0;
}

std::int64_t ReadBytesAt(const SharedBytes& bytes, std::uint64_t offset, std::span<std::uint8_t> into)
{
    if (!bytes.Disk) {
        if (offset >= bytes.View.size()) return 0;
        const std::size_t count = std::min<std::uint64_t>(into.size(), bytes.View.size() - offset);
        std::memcpy(into.data(), bytes.View.data() + offset, count);
        return static_cast<std::int64_t>(count);
    }
    std::size_t done = 0;
    while (done < into.size()) {
        if (offset + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t n = pread(*bytes.Disk, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

int OpenBytesForReading(std::string_view name, SharedBytes& bytes)
{
    bytes = {};
    if (const SharedBytes* mounted = MountedFile(name)) {
        bytes = *mounted;
        return 0;
    }
    DosFile file;
    if (int e = OpenForReading(file, name)) return e;
    // The descriptor leaves the layer's open files: the bytes own it now, and close it with their
    // last copy (a fresh machine's closing of every file must not pull it from under them).
    OpenDescriptors.erase(file.Descriptor);
    bytes.Disk = std::shared_ptr<const int>(new int(file.Descriptor), [](const int* descriptor) {
        close(*descriptor);
        delete descriptor;
    });
    file.Descriptor = -1;
    return 0;
}

int ChangeDirectory(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos) return Refused(PathNotFound, "No such directory");
    std::string path = name.front() == '/' ? std::string(name) : HostPathForDosName(name);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Refused(PathNotFound, "No such directory");
    if (chdir(path.c_str()) != 0) return DosError(errno, Doing::Opening);
    return 0;
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

int OpenForReading(DosFile& file, std::string_view name)
{
    if (file.Descriptor >= 0) CloseFile(file);
    if (int e = Injected(FileOperation::Open)) return e;
    if (const SharedBytes* mounted = MountedFile(name)) {
        Adopt(file, MemoryDescriptor, false);
        OpenDescriptors.erase(MemoryDescriptor);
        file.Memory = mounted->Owner;
        file.MemoryBytes = mounted->View;
        return 0;
    }
    std::string path = HostPathForDosName(name);
    if (path.empty()) return Refused(FileNotFound, "No such file");
    // Only regular files are read (a directory, a FIFO or a device is access denied); looked at
    // before opening, as opening a device may already act on it.
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Refused(AccessDenied, NotRegularReason(st));
    return OpenDescriptor(file, path, O_RDONLY, false);
}

namespace {

// Starts a new file under a temporary name that the close gives to target. A replaced file
// (old) keeps its mode and, where we may, its owner, the temporary staying private until then; a
// new one gets 0666 less the umask.
int BeginReplacement(DosFile& file, const std::string& target, const struct stat* old)
{
    std::string temporary;
    int fd = CreateTemporary(temporary, old ? 0600 : 0666);
    if (fd < 0) return DosError(errno, Doing::Opening);
    if (old) {
        if (old->st_uid != geteuid() || old->st_gid != getegid()) {
            int ignored = fchown(fd, old->st_uid, old->st_gid);
            (void)ignored;
        }
        fchmod(fd, old->st_mode & 0777);
    }
    Adopt(file, fd, true);
    Replacements[fd] = Replacement{temporary, target};
    return 0;
}

// Where appended text starts, as the run-time library appends to a text file: at the end, or at
// a Ctrl-Z in the last 128 bytes, which marks the end (the new text replaces it and what follows).
int TextEnd(int descriptor, off_t& end)
{
    end = lseek(descriptor, 0, SEEK_END);
    if (end < 0) return DosError(errno, Doing::Reading);
    off_t from = end > 128 ? end - 128 : 0;
    std::uint8_t tail[128];
    ssize_t n;
    do {
        n = pread(descriptor, tail, static_cast<std::size_t>(end - from), from);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return DosError(errno, Doing::Reading);
    for (ssize_t i = 0; i < n; ++i) {
        if (tail[i] == 26) {
            end = from + i;
            break;
        }
    }
    return 0;
}

// The first `length` bytes of source into the file being written.
int CopyInto(DosFile& file, int source, off_t length)
{
    off_t done = 0;
    while (done < length) {
        std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(length - done, static_cast<off_t>(file.Buffer.size())));
        ssize_t n = pread(source, file.Buffer.data(), want, done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return DosError(errno, Doing::Reading);
        if (n == 0) break;  // the file shrank meanwhile: what is left of it
        file.Filled = static_cast<std::size_t>(n);
        if (int e = Flush(file)) return e;
        done += n;
    }
    return 0;
}

}  // namespace

int CreateForWriting(DosFile& file, std::string_view name)
{
    if (file.Descriptor >= 0) CloseFile(file);
    if (int e = Injected(FileOperation::Create)) return e;
    if (name.empty() || name.find('\0') != std::string_view::npos) return Refused(PathNotFound, "No such file");
    std::string target;
    bool exists = false;
    struct stat old {};
    if (int e = PathForWriting(name, target, exists, old)) return e;
    if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return DosError(errno, Doing::Opening);
    return BeginReplacement(file, target, exists ? &old : nullptr);
}

int OpenForAppending(DosFile& file, std::string_view name)
{
    if (file.Descriptor >= 0) CloseFile(file);
    if (int e = Injected(FileOperation::Append)) return e;
    if (name.empty() || name.find('\0') != std::string_view::npos) return Refused(FileNotFound, "No such file");
    std::string path;
    bool exists = false;
    struct stat st {};
    if (int e = PathForWriting(name, path, exists, st)) return e;
    if (!exists) return Refused(FileNotFound, "No such file");
    if (int e = OpenDescriptor(file, path, O_RDWR | O_NOFOLLOW, true)) {
        if (e != AccessDenied) return e;
        // A file we may write but not read still takes appended text, unless it is linked
        // elsewhere too (below): without reading it, it cannot be copied.
        if (int e2 = OpenDescriptor(file, path, O_WRONLY | O_APPEND | O_NOFOLLOW, true)) return e2;
        struct stat opened {};
        if (fstat(file.Descriptor, &opened) != 0 || opened.st_nlink > 1) {
            CloseDescriptor(file);
            return Refused(AccessDenied, "Linked elsewhere and not readable");
        }
        return 0;
    }
    off_t end = 0;
    struct stat opened {};
    int error = TextEnd(file.Descriptor, end);
    if (error == 0 && fstat(file.Descriptor, &opened) != 0) error = DosError(errno, Doing::Reading);
    if (error == 0 && opened.st_nlink > 1) {
        // A file with another name elsewhere is not ours to change in place: the old text and the
        // new go to a file of its own, which takes this name at the close (as a replaced file
        // does), and the other name keeps the old file untouched.
        const int old = file.Descriptor;
        OpenDescriptors.erase(old);
        file.Descriptor = -1;
        error = BeginReplacement(file, path, &opened);
        if (error == 0) error = CopyInto(file, old, end);
        close(old);
        if (error != 0 && file.Descriptor >= 0) {
            auto replacing = Replacements.find(file.Descriptor);
            unlink(replacing->second.Temporary.c_str());
            Replacements.erase(replacing);
            CloseDescriptor(file);
        }
        return error;
    }
    if (error == 0 && end < opened.st_size && ftruncate(file.Descriptor, end) != 0)
        error = DosError(errno, Doing::Writing);
    if (error == 0 && lseek(file.Descriptor, end, SEEK_SET) < 0) error = DosError(errno, Doing::Writing);
    if (error != 0) CloseDescriptor(file);
    return error;
}

int CloseFile(DosFile& file)
{
    int injected = InjectedFileFailure(FileOperation::Close);
    if (injected) Refused(injected, DosErrorText(injected));
    if (file.Descriptor < 0) return injected ? injected : Refused(FileNotOpen, "File not open");
    int error = 0;
    if (file.Writing) error = Flush(file);
    auto replacing = Replacements.find(file.Descriptor);
    if (replacing == Replacements.end()) {
        int closeError = CloseDescriptor(file);
        if (injected) return Refused(injected, DosErrorText(injected));
        return error ? error : closeError;
    }
    // The new file takes the name only when every byte reached it and the close succeeded.
    Replacement replacement = std::move(replacing->second);
    Replacements.erase(replacing);
    if (error == 0) error = replacement.LostBytes;
    if (error == 0 && injected == 0) error = SyncToDisk(file.Descriptor);
    int closeError = CloseDescriptor(file);
    if (error == 0) error = closeError;
    if (error == 0 && injected == 0 && rename(replacement.Temporary.c_str(), replacement.Target.c_str()) != 0)
        error = DosError(errno, Doing::Writing);
    if (error != 0 || injected != 0) unlink(replacement.Temporary.c_str());
    return injected ? Refused(injected, DosErrorText(injected)) : error;
}

int WriteBytes(DosFile& file, std::string_view bytes)
{
    if (int e = Injected(FileOperation::Write)) return e;
    if (int e = CheckWritable(file)) return e;
    while (!bytes.empty()) {
        std::size_t room = file.Buffer.size() - file.Filled;
        std::size_t n = std::min(room, bytes.size());
        std::memcpy(file.Buffer.data() + file.Filled, bytes.data(), n);
        file.Filled += n;
        bytes.remove_prefix(n);
        if (file.Filled == file.Buffer.size()) {
            if (int e = Flush(file)) return e;
        }
    }
    return 0;
}

int WriteLineEnd(DosFile& file)
{
    if (int e = Injected(FileOperation::Write)) return e;
    if (int e = CheckWritable(file)) return e;
    for (std::uint8_t c : {std::uint8_t{13}, std::uint8_t{10}}) {
        file.Buffer[file.Filled++] = c;
        if (file.Filled == file.Buffer.size()) {
            if (int e = Flush(file)) return e;
        }
    }
    return 0;
}

int RefillFile(DosFile& file)
{
    if (int e = CheckReadable(file)) return e;
    if (file.PhysicalEnd) {
        file.Position = file.Filled = 0;
        return 0;
    }
    if (file.Descriptor == MemoryDescriptor) {
        const std::size_t n = std::min(file.Buffer.size(), file.MemoryBytes.size() - file.MemoryOffset);
        if (n != 0) std::memcpy(file.Buffer.data(), file.MemoryBytes.data() + file.MemoryOffset, n);
        file.MemoryOffset += n;
        file.Position = 0;
        file.Filled = n;
        if (n == 0) file.PhysicalEnd = true;
        return 0;
    }
    ssize_t n;
    do {
        n = read(file.Descriptor, file.Buffer.data(), file.Buffer.size());
    } while (n < 0 && errno == EINTR);
    file.Position = 0;
    if (n < 0) {
        file.Filled = 0;
        return DosError(errno, Doing::Reading);
    }
    file.Filled = static_cast<std::size_t>(n);
    if (n == 0) file.PhysicalEnd = true;
    return 0;
}

int SeekToTail(DosFile& file, std::uint64_t bytes, std::uint64_t& fileSize)
{
    if (int e = Injected(FileOperation::Read)) return e;
    if (int e = CheckReadable(file)) return e;
    if (file.Descriptor == MemoryDescriptor) {
        fileSize = file.MemoryBytes.size();
        file.MemoryOffset = fileSize > bytes ? static_cast<std::size_t>(fileSize - bytes) : 0;
        file.Position = file.Filled = 0;
        file.PhysicalEnd = false;
        return 0;
    }
    const off_t end = lseek(file.Descriptor, 0, SEEK_END);
    if (end < 0) return DosError(errno, Doing::Reading);
    fileSize = static_cast<std::uint64_t>(end);
    const off_t from = fileSize > bytes ? static_cast<off_t>(fileSize - bytes) : 0;
    if (lseek(file.Descriptor, from, SEEK_SET) < 0) return DosError(errno, Doing::Reading);
    file.Position = file.Filled = 0;
    file.PhysicalEnd = false;
    return 0;
}

int ReadLineChars(DosFile& file, std::size_t maxCount, std::string& out)
{
    out.clear();
    if (int e = Injected(FileOperation::Read)) return e;
    if (int e = CheckReadable(file)) return e;
    while (out.size() < maxCount) {
        int byte;
        if (int e = PeekUncounted(file, byte)) return e;
        if (byte < 0 || byte == 13 || byte == 26) break;
        out += static_cast<char>(byte);
        ++file.Position;
    }
    return 0;
}

int SkipRestOfLine(DosFile& file)
{
    if (int e = Injected(FileOperation::Read)) return e;
    if (int e = CheckReadable(file)) return e;
    for (;;) {
        int byte;
        if (int e = PeekUncounted(file, byte)) return e;
        if (byte < 0 || byte == 26) return 0;
        ++file.Position;
        if (byte == 13) break;
    }
    int byte;
    if (int e = PeekUncounted(file, byte)) return e;
    if (byte == 10) ++file.Position;
    return 0;
}

int AtEndOfFile(DosFile& file, bool& atEnd)
{
    atEnd = true;
    if (int e = CheckReadable(file)) return e;
    int byte;
    if (int e = PeekUncounted(file, byte)) return e;
    atEnd = byte < 0 || byte == 26;
    return 0;
}

int AtEndOfLine(DosFile& file, bool& atEnd)
{
    atEnd = true;
    if (int e = CheckReadable(file)) return e;
    int byte;
    if (int e = PeekUncounted(file, byte)) return e;
    atEnd = byte < 0 || byte == 26 || byte == 13;
    return 0;
}

}  // namespace dos
