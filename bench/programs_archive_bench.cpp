// ZOLTAVU given a ZIP of 500 members of art with a SAUCE record each (10 MB, made here), beside
// a folder of the same files unpacked: the time from its start to the list on the terminal, and
// its peak memory at the list.
#include <signal.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/programs_bench.h"
#include "tests/formats/archive_writer.h"
#include "tests/support/sauce_fixture.h"
#include "tests/support/scratch_directory.h"

namespace programs_bench {

namespace {

constexpr int Members = 500;
constexpr std::size_t MemberBytes = 20000;

std::string MemberName(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "ART%03d.ANS", i);
    return name;
}

std::string TitleOf(int i) { return "Piece " + std::to_string(i); }

// Members that do not compress, so that the ZIP is as large as the files: bytes of a simple
// generator, the art's end and its SAUCE record behind them.
std::vector<MemberToWrite> PackMembers()
{
    std::vector<MemberToWrite> members;
    std::uint32_t seed = 2024;
    for (int i = 0; i < Members; ++i) {
        SauceFields fields;
        fields.Title = TitleOf(i);
        fields.Author = "Artist";
        fields.Group = "Zolta";
        const std::size_t artBytes = MemberBytes - 1 - SauceRecordText(fields).size();
        std::string art(artBytes, ' ');
        for (char& c : art) {
            seed = seed * 1103515245 + 12345;
            c = static_cast<char>(seed >> 23);
        }
        members.push_back({MemberName(i), WithSauce(art, fields)});
    }
    return members;
}

// From starting the viewer to the first frame of its list: the list is drawn whole, with the
// SAUCE titles of the entries in view, before its slide brings its first row or column onto the
// blank screen. Row 1 is left out: the terminal shows the viewer's query for terminal images
// there, and the list screen's own row 1 is blank (a slide from the bottom is seen a frame later).
double ListMilliseconds(const fs::path& directory, const std::string& argument)
{
    const auto start = Clock::now();
    e2e::PtyTerminal terminal(Viewer(directory, {argument}));
    auto drawn = [&] {
        for (int row = 2; row <= terminal.Rows(); ++row)
            if (!terminal.RowText(row).empty()) return true;
        return false;
    };
    if (!terminal.WaitFor(drawn, 30s)) return NAN;
    const double elapsed = MillisecondsSince(start);
    terminal.SendSignal(SIGTERM);
    terminal.WaitForExit(5s);
    return elapsed;
}

// The peak resident memory once the list has slid in with the title of the last entry in view;
// -1 when it never shows.
long PeakAtTheList(const fs::path& directory, const std::string& argument)
{
    e2e::PtyTerminal terminal(Viewer(directory, {argument}));
    const bool listed = terminal.WaitForText(TitleOf(12), 0, 30s);
    WaitUntilQuiet(terminal, 300ms, 5s);
    const long kilobytes = listed ? PeakRssKilobytes(terminal.Pid()) : -1;
    terminal.Type("q");
    terminal.WaitForExit(5s);
    return kilobytes;
}

std::string Megabytes(long kilobytes)
{
    return kilobytes < 0 ? std::string("not listed") : Format("%.1f MB", kilobytes / 1024.0);
}

}  // namespace

void ArchiveFigures()
{
    ScratchDirectory scratch("zoltavu-bench-archive", "/dev/shm");
    const std::vector<MemberToWrite> members = PackMembers();
    scratch.Write("PACK.ZIP", MakeArchive({"zip", "", "", false}, members));
    scratch.MakeDirectory("PACK");
    for (const MemberToWrite& member : members) scratch.Write("PACK/" + member.Name, member.Data);

    struct Run {
        const char* What;
        std::string Argument;
        double Milliseconds;
        long Kilobytes;
    };
    Run runs[] = {{"ZIP", "PACK.ZIP", 0, 0}, {"DIR", "PACK", 0, 0}};
    for (Run& run : runs) {
        std::vector<double> times;
        for (int i = 0; i < 9; ++i) times.push_back(ListMilliseconds(scratch.Path(), run.Argument));
        run.Milliseconds = Median(times);
        run.Kilobytes = PeakAtTheList(scratch.Path(), run.Argument);
        std::printf("%s of 500 members with SAUCE: %.1f ms to the list, peak RSS %s\n", run.What, run.Milliseconds,
                    Megabytes(run.Kilobytes).c_str());
    }
    Figure("start-up to the list in a pty of a 10 MB ZIP of 500 members with SAUCE (ZIP / the same as a DIR)",
           Format("%.1f", runs[0].Milliseconds) + " / " + Format("%.1f ms", runs[1].Milliseconds), "< 100 ms");
    Figure("peak RSS at the list of a 10 MB ZIP of 500 members with SAUCE (ZIP / the same as a DIR)",
           Megabytes(runs[0].Kilobytes) + " / " + Megabytes(runs[1].Kilobytes), "< 20 MB");
}

}  // namespace programs_bench
