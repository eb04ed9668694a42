// DOS files on a Linux file system: reading and writing rules, errors and failure injection.
#include "platform/dos/dosfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/testing.h"
#include "platform/pc/pc.h"
#include "tests/platform/platform_files.h"

namespace {

TEST_F(PlatformFiles, WritesAndReadsTextWithCrLf)
{
    DosFile f;
    ASSERT_EQ(CreateForWriting(f, "Out.Txt"), 0);
    ASSERT_EQ(WriteBytes(f, "first"), 0);
    ASSERT_EQ(WriteLineEnd(f), 0);
    ASSERT_EQ(WriteBytes(f, std::string("\x1b[1m\xdb", 5)), 0);
    ASSERT_EQ(CloseFile(f), 0);
    EXPECT_EQ(Get("Out.Txt"), std::string("first\r\n\x1b[1m\xdb", 12));
    EXPECT_EQ(f.Descriptor, -1);
    EXPECT_EQ(CloseFile(f), 103);  // not open any more
}

struct ErrorCase {
    const char* Name;
    int Expected;
};

TEST_F(PlatformFiles, ErrorNumbersForMissingUnreadableAndDirectoryTargets)
{
    ASSERT_EQ(mkdir("SUBDIR", 0755), 0);
    Put("locked.txt", "x");
    ASSERT_EQ(chmod("locked.txt", 0), 0);
    Put("readonly.txt", "x");
    ASSERT_EQ(chmod("readonly.txt", 0444), 0);
    bool root = geteuid() == 0;  // root reads and writes whatever the mode says

    DosFile f;
    EXPECT_EQ(OpenForReading(f, "missing.nfo"), 2);
    EXPECT_EQ(OpenForReading(f, "nodir/file.txt"), 3);
    EXPECT_EQ(OpenForReading(f, "subdir"), 5);  // a directory, matched ignoring case
    EXPECT_EQ(CreateForWriting(f, "SUBDIR"), 5);
    EXPECT_EQ(OpenForAppending(f, "subdir"), 5);
    EXPECT_EQ(OpenForAppending(f, "missing.zlt"), 2);
    EXPECT_EQ(CreateForWriting(f, "nodir/new.zlt"), 3);
    EXPECT_EQ(f.Descriptor, -1);
    if (!root) {
        EXPECT_EQ(OpenForReading(f, "locked.txt"), 5);
        EXPECT_EQ(CreateForWriting(f, "readonly.txt"), 5);
        EXPECT_EQ(OpenForAppending(f, "READONLY.TXT"), 5);
    }
    // Operations on a file that is not open, or not open that way.
    int byte;
    std::string s;
    EXPECT_EQ(ReadNextByte(f, byte), 103);
    EXPECT_EQ(WriteBytes(f, "x"), 103);
    ASSERT_EQ(CreateForWriting(f, "w.txt"), 0);
    EXPECT_EQ(ReadLineChars(f, 5, s), 104);
    ASSERT_EQ(CloseFile(f), 0);
    ASSERT_EQ(OpenForReading(f, "w.txt"), 0);
    EXPECT_EQ(WriteLineEnd(f), 105);
    ASSERT_EQ(CloseFile(f), 0);
}

TEST_F(PlatformFiles, RunningOutOfDescriptorsIsTooManyOpenFiles)
{
    Put("a.txt", "a");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{16, 16};
        setrlimit(RLIMIT_NOFILE, &limit);
        static DosFile Files[32];
        int e = 0;
        for (DosFile& f : Files)
            if ((e = OpenForReading(f, "a.txt")) != 0) break;
        _exit(e);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

// The file system refusing the bytes (here the file size limit, as a full disk would) is a
// write error; they are buffered, so it shows at the close.
TEST_F(PlatformFiles, DiskFullIsAWriteError)
{
    int e = InChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{0, 0};
        setrlimit(RLIMIT_FSIZE, &limit);
        DosFile f;
        if (CreateForWriting(f, "full.txt") != 0 || WriteBytes(f, "x") != 0) return 1;
        int closed = CloseFile(f);
        return f.Descriptor == -1 ? closed : 2;
    });
    EXPECT_EQ(e, 101);
}

struct WriteCase {
    const char* Name;
    int Create;  // what CreateForWriting gives
    int Append;  // what OpenForAppending gives
};

// Whatever stands under a name, writing reaches only a regular file directly in the current
// directory: links, FIFOs, sockets, devices and directories are refused (5), a directory part
// is refused too (5, or 3 when there is no such directory), and nothing outside changes.
TEST_F(PlatformFiles, WritingStaysOnRegularFilesDirectlyHere)
{
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    Put("elsewhere/target", "secret");
    ASSERT_EQ(symlink("elsewhere/target", "X.ZLT"), 0);
    ASSERT_EQ(symlink((Dir + "/elsewhere/target").c_str(), "y.zlt"), 0);
    ASSERT_EQ(symlink("elsewhere/new", "DANGLING.ZLT"), 0);
    ASSERT_EQ(symlink("/dev/null", "NULL.ZLT"), 0);
    ASSERT_EQ(symlink("LOOP.ZLT", "LOOP.ZLT"), 0);
    ASSERT_EQ(mkfifo("FIFO.ZLT", 0644), 0);
    MakeSocket("SOCKET.ZLT");
    ASSERT_EQ(mkdir("SUBDIR", 0755), 0);
    const std::set<std::string> before = HostNames();

    const WriteCase cases[] = {
        {"X.ZLT", 5, 5},        {"Y.ZLT", 5, 5},  // a link, matched ignoring case
        {"dangling.zlt", 5, 5}, {"NULL.ZLT", 5, 5},  {"LOOP.ZLT", 5, 5},         {"FIFO.ZLT", 5, 5},
        {"socket.zlt", 5, 5},   {"SUBDIR", 5, 5},    {"elsewhere/target", 5, 5}, {"elsewhere/new.zlt", 5, 5},
        {"../up.zlt", 5, 5},    {"/dev/full", 5, 5}, {"/dev/null", 5, 5},        {"nodir/new.zlt", 3, 3},
    };
    for (const WriteCase& c : cases) {
        std::string name = c.Name;
        EXPECT_EQ(InChild([&] {
                      DosFile f;
                      return CreateForWriting(f, name);
                  }),
                  c.Create)
            << name;
        EXPECT_EQ(InChild([&] {
                      DosFile f;
                      return OpenForAppending(f, name);
                  }),
                  c.Append)
            << name;
    }
    EXPECT_EQ(Get("elsewhere/target"), "secret");
    EXPECT_EQ(Lines("ls -A elsewhere"), std::vector<std::string>{"target"});
    EXPECT_EQ(Lines("ls -A SUBDIR"), std::vector<std::string>{});
    EXPECT_EQ(HostNames(), before);
    EXPECT_TRUE(IsFifo("FIFO.ZLT"));
    EXPECT_EQ(access((Dir + "/../up.zlt").c_str(), F_OK), -1);
}

// A file without write bits is read-only, as DOS's attribute says: neither rewritten nor
// appended to, whoever runs the program (root included).
TEST_F(PlatformFiles, ReadOnlyFilesAreNeverWritten)
{
    for (mode_t mode : {0444, 0400, 0555}) {
        Put("ro.zlt", "keep");
        ASSERT_EQ(chmod("ro.zlt", mode), 0);
        DosFile f;
        EXPECT_EQ(CreateForWriting(f, "RO.ZLT"), 5) << std::oct << mode;
        EXPECT_EQ(OpenForAppending(f, "RO.ZLT"), 5) << std::oct << mode;
        EXPECT_EQ(f.Descriptor, -1);
        EXPECT_EQ(Get("ro.zlt"), "keep") << std::oct << mode;
        EXPECT_EQ(ModeOf("ro.zlt"), mode);
        EXPECT_EQ(HostNames(), (std::set<std::string>{"ro.zlt"}));
        ASSERT_EQ(chmod("ro.zlt", 0644), 0);
        ASSERT_EQ(unlink("ro.zlt"), 0);
    }
}

// Opening never waits for a writer or a reader: what is not a regular file (a FIFO, a socket,
// a device) is access denied for reading, as a directory already is.
TEST_F(PlatformFiles, ReadingOnlyOpensRegularFiles)
{
    ASSERT_EQ(mkfifo("X.NFO", 0644), 0);
    ASSERT_EQ(mkfifo("zoltavu.lst", 0644), 0);
    MakeSocket("SOCKET.NFO");
    ASSERT_EQ(symlink("X.NFO", "LINK.NFO"), 0);
    ASSERT_EQ(mkdir("DIR.NFO", 0755), 0);
    for (std::string name : {"X.NFO", "ZOLTAVU.LST", "socket.nfo", "LINK.NFO", "DIR.NFO", "/dev/zero", "/dev/null"}) {
        EXPECT_EQ(InChild([&] {
                      DosFile f;
                      return OpenForReading(f, name);
                  }),
                  5)
            << name;
    }
    EXPECT_TRUE(IsFifo("X.NFO"));
    // A link to a regular file still reads it.
    Put("real.nfo", "art");
    ASSERT_EQ(symlink("real.nfo", "SHOWN.NFO"), 0);
    DosFile f;
    int byte = 0;
    ASSERT_EQ(OpenForReading(f, "SHOWN.NFO"), 0);
    ASSERT_EQ(ReadNextByte(f, byte), 0);
    EXPECT_EQ(byte, 'a');
    ASSERT_EQ(CloseFile(f), 0);
}

// A file is replaced only by a whole new one: the old bytes stay until the close, and a close
// or write that fails leaves the old file (or, for a new name, no file) and no temporary.
TEST_F(PlatformFiles, ReplacingKeepsTheOldFileUntilTheNewOneIsWhole)
{
    Put("keep.zlt", "old");
    ASSERT_EQ(chmod("keep.zlt", 0604), 0);
    DosFile f;
    ASSERT_EQ(CreateForWriting(f, "KEEP.ZLT"), 0);
    ASSERT_EQ(WriteBytes(f, std::string(20000, 'n')), 0);  // more than one buffer
    ASSERT_EQ(WriteLineEnd(f), 0);
    EXPECT_EQ(Get("keep.zlt"), "old");
    ASSERT_EQ(CloseFile(f), 0);
    EXPECT_EQ(Get("keep.zlt"), std::string(20000, 'n') + "\r\n");
    EXPECT_EQ(ModeOf("keep.zlt"), 0604u);  // the replaced file's mode
    EXPECT_EQ(HostNames(), (std::set<std::string>{"keep.zlt"}));

    mode_t previous = umask(027);
    ASSERT_EQ(CreateForWriting(f, "new.zlt"), 0);
    ASSERT_EQ(CloseFile(f), 0);
    umask(previous);
    EXPECT_EQ(ModeOf("new.zlt"), 0640u);  // a new file: 0666 less the umask
    ASSERT_EQ(unlink("new.zlt"), 0);

    // A failed close.
    Put("keep.zlt", "old");
    for (std::string name : {"keep.zlt", "none.zlt"}) {
        ASSERT_EQ(CreateForWriting(f, name), 0);
        ASSERT_EQ(WriteBytes(f, "partial"), 0);
        InjectFileFailure(FileOperation::Close, 1, 101);
        EXPECT_EQ(CloseFile(f), 101);
        EXPECT_EQ(HostNames(), (std::set<std::string>{"keep.zlt"})) << name;
        EXPECT_TRUE(Get("keep.zlt") == "old") << Get("keep.zlt").size() << " bytes";
    }

    // Writes the file system refuses: the close reports it again and nothing is replaced.
    for (std::string name : {"keep.zlt", "none.zlt"}) {
        int e = InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &limit);
            DosFile file;
            if (CreateForWriting(file, name) != 0) return 1;
            int written = 0;
            for (int i = 0; i < 8 && written == 0; ++i) written = WriteBytes(file, std::string(4000, 'x'));
            if (written != 101) return 2;
            return CloseFile(file);
        });
        EXPECT_EQ(e, 101) << name;
        EXPECT_EQ(HostNames(), (std::set<std::string>{"keep.zlt"})) << name;
        EXPECT_TRUE(Get("keep.zlt") == "old") << Get("keep.zlt").size() << " bytes";
    }

    // The program ending through the run-time error stop while the file is open.
    for (std::string name : {"keep.zlt", "none.zlt"}) {
        int e = InChild([&]() -> int {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            setenv("ZOLTA_BACKEND", "headless", 1);
            StartPlatform();
            DosFile file;
            CheckIo(CreateForWriting(file, name));
            CheckIo(WriteBytes(file, std::string(20000, 'x')));
            RunError(101);
        });
        EXPECT_EQ(e, 101) << name;
        EXPECT_EQ(HostNames(), (std::set<std::string>{"keep.zlt"})) << name;
        EXPECT_TRUE(Get("keep.zlt") == "old") << Get("keep.zlt").size() << " bytes";
    }
}

TEST_F(PlatformFiles, ByteReadsSeeEveryByteAndThePhysicalEnd)
{
    std::string content;
    for (int i = 0; i < 40000; ++i) content += static_cast<char>(i * 31);  // more than one buffer
    Put("big.bin", content);
    DosFile f;
    ASSERT_EQ(OpenForReading(f, "big.bin"), 0);
    std::string got;
    int byte = 0;
    for (;;) {
        int peeked;
        ASSERT_EQ(PeekNextByte(f, peeked), 0);
        ASSERT_EQ(ReadNextByte(f, byte), 0);
        ASSERT_EQ(peeked, byte);
        if (byte < 0) break;
        got += static_cast<char>(byte);
    }
    EXPECT_EQ(got, content);
    ASSERT_EQ(ReadNextByte(f, byte), 0);
    EXPECT_EQ(byte, -1);
    bool end = false;
    ASSERT_EQ(AtEndOfFile(f, end), 0);
    EXPECT_TRUE(end);
    ASSERT_EQ(CloseFile(f), 0);
}

TEST_F(PlatformFiles, LineReadsStopAtCrAndCtrlZEndsTheFile)
{
    Put("list.lst",
        "NEWS.NFO    first\r\nshort\r\nlf\nonly\r\r\nlast\x1a"
        "after\r\n");
    DosFile f;
    ASSERT_EQ(OpenForReading(f, "LIST.LST"), 0);
    std::string s;
    bool eol = false, eof = false;
    ASSERT_EQ(ReadLineChars(f, 12, s), 0);
    EXPECT_EQ(s, "NEWS.NFO    ");
    ASSERT_EQ(ReadLineChars(f, 20, s), 0);
    EXPECT_EQ(s, "first");
    ASSERT_EQ(AtEndOfLine(f, eol), 0);
    EXPECT_TRUE(eol);
    ASSERT_EQ(ReadLineChars(f, 20, s), 0);  // no read crosses the line end
    EXPECT_EQ(s, "");
    ASSERT_EQ(SkipRestOfLine(f), 0);
    ASSERT_EQ(ReadLineChars(f, 3, s), 0);
    EXPECT_EQ(s, "sho");
    ASSERT_EQ(SkipRestOfLine(f), 0);  // past "rt" and CR LF
    ASSERT_EQ(ReadLineChars(f, 20, s), 0);
    EXPECT_EQ(s, "lf\nonly");         // a bare LF is no line end
    ASSERT_EQ(SkipRestOfLine(f), 0);  // the CR, but the next byte is another CR
    ASSERT_EQ(AtEndOfLine(f, eol), 0);
    EXPECT_TRUE(eol);
    ASSERT_EQ(SkipRestOfLine(f), 0);
    ASSERT_EQ(AtEndOfFile(f, eof), 0);
    EXPECT_FALSE(eof);
    ASSERT_EQ(ReadLineChars(f, 20, s), 0);
    EXPECT_EQ(s, "last");
    ASSERT_EQ(AtEndOfFile(f, eof), 0);
    EXPECT_TRUE(eof);
    ASSERT_EQ(AtEndOfLine(f, eol), 0);
    EXPECT_TRUE(eol);
    ASSERT_EQ(SkipRestOfLine(f), 0);  // stays before the 26
    int byte;
    ASSERT_EQ(ReadNextByte(f, byte), 0);
    EXPECT_EQ(byte, 26);  // byte reads see it as a byte
    ASSERT_EQ(CloseFile(f), 0);
}

TEST_F(PlatformFiles, AppendReplacesATrailingCtrlZ)
{
    Put("app.zlt", std::string("text\r\n\x1a\x1a", 8));
    DosFile f;
    ASSERT_EQ(OpenForAppending(f, "APP.ZLT"), 0);
    ASSERT_EQ(WriteBytes(f, "more"), 0);
    ASSERT_EQ(CloseFile(f), 0);
    EXPECT_EQ(Get("app.zlt"), "text\r\nmore");
}

// A file that also has a name elsewhere (a hard link) is not changed in place: the old text (up
// to a Ctrl-Z near its end) and the new one become a file of its own under the name, with the
// old mode, and the other name keeps the old file whole; a failed append leaves both as they were.
TEST_F(PlatformFiles, AppendingToAHardLinkLeavesTheOtherNameAlone)
{
    struct LinkCase {
        std::string Old;
        std::string After;  // BOB.ZLT after "more" is appended
    };
    const LinkCase cases[] = {
        {std::string("important data\x1atrailer\n"), "important datamore"},
        {"important data\r\n", "important data\r\nmore"},
        {std::string(40000, 'o'), std::string(40000, 'o') + "more"},  // more than one buffer to copy
    };
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    for (const LinkCase& c : cases) {
        Put("elsewhere/victim", c.Old);
        ASSERT_EQ(chmod("elsewhere/victim", 0640), 0);
        ASSERT_EQ(link("elsewhere/victim", "BOB.ZLT"), 0);
        DosFile f;
        ASSERT_EQ(OpenForAppending(f, "bob.zlt"), 0);
        ASSERT_EQ(WriteBytes(f, "more"), 0);
        ASSERT_EQ(CloseFile(f), 0);
        EXPECT_EQ(Get("elsewhere/victim"), c.Old);
        EXPECT_EQ(Get("BOB.ZLT"), c.After);
        struct stat victim {};
        struct stat bob {};
        ASSERT_EQ(stat("elsewhere/victim", &victim), 0);
        ASSERT_EQ(stat("BOB.ZLT", &bob), 0);
        EXPECT_EQ(victim.st_nlink, 1u);
        EXPECT_EQ(bob.st_nlink, 1u);
        EXPECT_EQ(bob.st_mode & 07777, 0640u);
        EXPECT_EQ(HostNames(), (std::set<std::string>{"BOB.ZLT", "elsewhere"}));

        // Failed, at the close or at a write: both names still hold the old file.
        ASSERT_EQ(unlink("BOB.ZLT"), 0);
        ASSERT_EQ(link("elsewhere/victim", "BOB.ZLT"), 0);
        ASSERT_EQ(OpenForAppending(f, "BOB.ZLT"), 0);
        ASSERT_EQ(WriteBytes(f, "lost"), 0);
        InjectFileFailure(FileOperation::Close, 1, 101);
        EXPECT_EQ(CloseFile(f), 101);
        ClearFileFailures();
        EXPECT_EQ(Get("elsewhere/victim"), c.Old);
        EXPECT_EQ(Get("BOB.ZLT"), c.Old);
        ASSERT_EQ(stat("BOB.ZLT", &bob), 0);
        EXPECT_EQ(bob.st_nlink, 2u);
        EXPECT_EQ(HostNames(), (std::set<std::string>{"BOB.ZLT", "elsewhere"}));
        ASSERT_EQ(unlink("BOB.ZLT"), 0);
    }
}

TEST_F(PlatformFiles, InjectedFailuresHitTheNthOperationOfTheirKind)
{
    Put("in.txt", "abcdef");
    DosFile f;
    InjectFileFailure(FileOperation::Open, 2, 4);
    ASSERT_EQ(OpenForReading(f, "in.txt"), 0);
    EXPECT_EQ(OpenForReading(f, "in.txt"), 4);
    EXPECT_EQ(f.Descriptor, -1);
    ASSERT_EQ(OpenForReading(f, "in.txt"), 0);

    InjectFileFailure(FileOperation::Read, 3, 100);
    int byte;
    ASSERT_EQ(ReadNextByte(f, byte), 0);
    EXPECT_EQ(byte, 'a');
    bool end;
    ASSERT_EQ(AtEndOfFile(f, end), 0);  // tests are not reads
    std::string s;
    ASSERT_EQ(ReadLineChars(f, 1, s), 0);
    EXPECT_EQ(ReadNextByte(f, byte), 100);
    ASSERT_EQ(ReadNextByte(f, byte), 0);
    EXPECT_EQ(byte, 'c');
    EXPECT_EQ(CurrentFileFailureSource(), nullptr);  // nothing armed: every operation runs again

    InjectFileFailure(FileOperation::Close, 1, 6);
    EXPECT_EQ(CloseFile(f), 6);
    EXPECT_EQ(f.Descriptor, -1);  // closed all the same

    InjectFileFailure(FileOperation::Write, 2, 101);
    InjectFileFailure(FileOperation::Create, 2, 5);
    ASSERT_EQ(CreateForWriting(f, "out.txt"), 0);
    ASSERT_EQ(WriteBytes(f, "x"), 0);
    EXPECT_EQ(WriteLineEnd(f), 101);
    ASSERT_EQ(CloseFile(f), 0);
    EXPECT_EQ(Get("out.txt"), "x");
    EXPECT_EQ(CreateForWriting(f, "out.txt"), 5);

    InjectFileFailure(FileOperation::Append, 1, 3);
    EXPECT_EQ(OpenForAppending(f, "out.txt"), 3);

    InjectFileFailure(FileOperation::Search, 2, 18);
    SearchRecord r;
    ASSERT_EQ(FindFirst("*.TXT", 0, r), 0);
    EXPECT_EQ(FindNext(r), 18);

    InjectFileFailure(FileOperation::Open, 1, 2);
    ClearFileFailures();
    EXPECT_EQ(OpenForReading(f, "in.txt"), 0);
    ASSERT_EQ(CloseFile(f), 0);
}

TEST_F(PlatformFiles, SeekToTailReadsOnlyTheLastBytes)
{
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += static_cast<char>('a' + i % 26);
    Put("BIG.ANS", bytes);
    for (std::uint64_t want : {std::uint64_t{10}, std::uint64_t{16385}, std::uint64_t{40000}, std::uint64_t{90000}}) {
        DosFile f;
        ASSERT_EQ(OpenForReading(f, "big.ans"), 0);
        std::uint64_t size = 0;
        ASSERT_EQ(SeekToTail(f, want, size), 0);
        EXPECT_EQ(size, 40000u);
        std::string read;
        int byte = 0;
        while (ReadNextByte(f, byte) == 0 && byte >= 0) read += static_cast<char>(byte);
        EXPECT_EQ(read, bytes.substr(bytes.size() - std::min<std::uint64_t>(want, bytes.size()))) << want;
        EXPECT_EQ(CloseFile(f), 0);
    }
    DosFile notOpen;
    std::uint64_t size = 0;
    EXPECT_EQ(SeekToTail(notOpen, 10, size), 103);
}

}  // namespace

namespace {

std::string ReadAllOf(std::string_view name)
{
    DosFile f;
    EXPECT_EQ(OpenForReading(f, name), 0);
    std::string text;
    int byte = 0;
    while (ReadNextByte(f, byte) == 0 && byte >= 0) text += static_cast<char>(byte);
    EXPECT_EQ(CloseFile(f), 0);
    return text;
}

TEST_F(PlatformFiles, MountedBytesReadAsAFileUnderTheirNameAndNeverReachTheDisk)
{
    Put("ART.NFO", "on disk");
    std::string big(40000, 'x');  // more than one buffer of the layer
    big.back() = 'E';
    MountFile("Art.Nfo", BytesOf(std::vector<std::uint8_t>(big.begin(), big.end())));
    EXPECT_EQ(ReadAllOf("art.nfo"), big);  // before the file of the directory, ignoring case

    DosFile f;
    ASSERT_EQ(OpenForReading(f, "ART.NFO"), 0);
    std::uint64_t size = 0;
    ASSERT_EQ(SeekToTail(f, 3, size), 0);
    EXPECT_EQ(size, big.size());
    std::string tail;
    ASSERT_EQ(ReadLineChars(f, 10, tail), 0);
    EXPECT_EQ(tail, "xxE");
    // Unmounted while open: the open file keeps its bytes; the name opens the disk's file again.
    UnmountFile("ART.NFO");
    ASSERT_EQ(SeekToTail(f, 1, size), 0);
    ASSERT_EQ(ReadLineChars(f, 10, tail), 0);
    EXPECT_EQ(tail, "E");
    ASSERT_EQ(CloseFile(f), 0);
    EXPECT_EQ(ReadAllOf("ART.NFO"), "on disk");

    // A name with folders and dots in it is a name only, never a path.
    MountFile("../ESCAPE.ANS", BytesOf({'a'}));
    EXPECT_EQ(ReadAllOf("../escape.ans"), "a");
    EXPECT_EQ(access("../ESCAPE.ANS", F_OK), -1);
    MountFile("EMPTY.ANS", BytesOf({}));
    EXPECT_EQ(ReadAllOf("EMPTY.ANS"), "");
}

// Bytes read at offsets, from a file of the disk or a mount; a file that shrinks after the opening
// only reads short and says so in its size (a mapping of it would stop the process), and one that
// goes away still reads.
TEST_F(PlatformFiles, BytesForReadingGiveAFilesOrAMountsBytesAtAnyOffset)
{
    Put("PACK.ZIP", "PK bytes");
    SharedBytes bytes;
    ASSERT_EQ(OpenBytesForReading("pack.zip", bytes), 0);
    EXPECT_EQ(SizeOf(bytes), 8u);
    auto readAt = [&](std::uint64_t offset, std::size_t count) {
        std::string into(count, '\0');
        const std::int64_t got =
            ReadBytesAt(bytes, offset, std::span(reinterpret_cast<std::uint8_t*>(into.data()), into.size()));
        into.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        return into;
    };
    EXPECT_EQ(readAt(0, 8), "PK bytes");
    EXPECT_EQ(readAt(3, 100), "bytes");
    EXPECT_EQ(readAt(8, 4), "");
    EXPECT_EQ(readAt(std::uint64_t{1} << 62, 4), "");
    ASSERT_EQ(truncate("PACK.ZIP", 2), 0);
    EXPECT_EQ(SizeOf(bytes), 2u);
    EXPECT_EQ(readAt(0, 8), "PK");
    EXPECT_EQ(readAt(4, 4), "");
    ASSERT_EQ(unlink("PACK.ZIP"), 0);
    EXPECT_EQ(readAt(0, 8), "PK");

    MountFile("INNER.ZIP", BytesOf({'P', 'K', '!'}));
    ASSERT_EQ(OpenBytesForReading("INNER.ZIP", bytes), 0);
    EXPECT_EQ(bytes.View.size(), 3u);
    EXPECT_EQ(SizeOf(bytes), 3u);
    EXPECT_EQ(readAt(1, 5), "K!");
    EXPECT_EQ(readAt(3, 5), "");
    EXPECT_EQ(OpenBytesForReading("MISSING.ZIP", bytes), 2);
    ASSERT_EQ(mkdir("SUB", 0755), 0);
    EXPECT_EQ(OpenBytesForReading("SUB", bytes), 5);
    UnmountFile("INNER.ZIP");
}

TEST_F(PlatformFiles, ChangeDirectoryEntersASubFolderAndComesBack)
{
    const std::string here = CurrentDirectory();
    ASSERT_EQ(mkdir("Long Folder Name", 0755), 0);
    Put("plain", "x");
    EXPECT_EQ(ChangeDirectory("plain"), 3);
    EXPECT_EQ(ChangeDirectory("MISSING"), 3);
    ASSERT_EQ(ChangeDirectory("LONGFO~1"), 0);  // through its alias
    EXPECT_EQ(CurrentDirectory(), here + "/Long Folder Name");
    ASSERT_EQ(ChangeDirectory(here), 0);
    EXPECT_EQ(CurrentDirectory(), here);
}

}  // namespace
