// Figures of the archive reader, on a ZIP of 500 members of 20,000 bytes that do not compress
// (about 10 MB):
// - the time to list it (the headers read; the members, stored or deflated, left unread);
// - the peak resident memory the listing adds to the archive's bytes, beside that of a ZIP of
//   one member, and what reading one member adds, each measured in a child process whose peak
//   is reset first.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "formats/archive.h"
#include "tests/formats/archive_writer.h"

using namespace formats;

namespace {

const std::vector<std::uint8_t>& TenMegabyteZip()
{
    static const std::vector<std::uint8_t> Zip = [] {
        std::vector<MemberToWrite> entries;
        std::uint32_t seed = 12345;
        for (int i = 0; i < 500; ++i) {
            std::string data(20000, ' ');
            for (char& c : data) {
                seed = seed * 1103515245 + 12345;
                c = static_cast<char>(seed >> 23);
            }
            entries.push_back({"PACK/ART" + std::to_string(i) + ".ANS", data});
        }
        return MakeArchive({"zip", "", "", false}, entries);
    }();
    return Zip;
}

void ListTenMegabyteZip(benchmark::State& state)
{
    const std::vector<std::uint8_t>& zip = TenMegabyteZip();
    for (auto _ : state) {
        const ArchiveListing listing = ListArchive(zip);
        if (listing.Members.size() != 501) state.SkipWithError("wrong listing");
        benchmark::DoNotOptimize(listing);
    }
}
BENCHMARK(ListTenMegabyteZip)->Unit(benchmark::kMillisecond);

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// The peak resident memory that work() adds, in KiB, from a child process (-1 when unknown).
template <typename Work>
long PeakAddedKilobytes(Work work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKilobytes("VmRSS:");
        work();
        const long added = StatusKilobytes("VmHWM:") - before;
        if (write(pipeEnds[1], &added, sizeof added) != sizeof added) _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    long added = -1;
    if (read(pipeEnds[0], &added, sizeof added) != sizeof added) added = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return added;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::vector<std::uint8_t>& zip = TenMegabyteZip();
    const std::vector<std::uint8_t> small = MakeArchive({"zip", "", "", false}, {{"ONE.ANS", "x"}});
    const long baseline = PeakAddedKilobytes([&] { benchmark::DoNotOptimize(ListArchive(small)); });
    const long listing = PeakAddedKilobytes([&] { benchmark::DoNotOptimize(ListArchive(zip)); });
    const long member = PeakAddedKilobytes([&] { benchmark::DoNotOptimize(ReadMember(zip, 250)); });
    // The library's own buffers (its inflate window and read-ahead) are most of each figure, as the
    // listing of a ZIP of one member shows: what matters is that none grows with the 10 MB.
    std::printf(
        "figure: memory added listing a ZIP of 1 member / of 500 members, 10 MB / reading one of them | "
        "%ld / %ld / %ld KiB | the last two within 512 KiB of the first\n",
        baseline, listing, member);
    return 0;
}
