// A tiny program on the platform, run as a subprocess by the stop tests. What it does is chosen
// by its first argument.
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"
#include "tests/support/refusing_allocator.h"

namespace {

void SayStopped() { std::fputs("exit procedure ran\n", stderr); }

}  // namespace

int main(int argc, char** argv)
{
    StartPlatform();
    AddExitProcedure(SayStopped);
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "error") {
        WriteText("Hello");
        EndLine();
        RunError(argc > 2 ? std::stoi(argv[2]) : 2);
    }
    if (what == "end") EndProgram(3);
    if (what == "report") {
        // Code page 437 text, a control byte among it, shown after the display is put back.
        SetEndingReport("dropped\n");
        SetEndingReport("Handle: \x84\xDB\x1B[0m\n");
        AddEndingReport("end\n");
        if (argc > 2) RunError(5);
        EndProgram(0);
    }
    if (what == "echo") {
        // Echoes keys until Esc.
        for (;;) {
            std::uint8_t k = ReadKey();
            if (k == 27) break;
            WriteChar(k == 0 ? '@' : k);
        }
        EndProgram(0);
    }
    if (what == "wait") {
        ReadKey();
        EndProgram(0);
    }
    if (what == "exhaust") {
        // Memory runs out: the heap's next block cannot be had, nor anything else.
        WriteText("Hello");
        EndLine();
        RefuseAllocations();
        for (;;) HeapAllocate(64);
    }
    if (what == "signal") {
        // A few poll points after the signal; a program the signal leaves alone ends with 7.
        std::raise(argc > 2 ? std::stoi(argv[2]) : SIGTERM);
        for (int i = 0; i < 10; ++i) Delay(10);
        EndProgram(7);
    }
    if (what == "write") {
        // 64 KiB into a new file (run under a file size limit).
        DosFile file;
        CheckIo(CreateForWriting(file, "BIG.TMP"));
        std::string block(4096, 'x');
        for (int i = 0; i < 16; ++i) CheckIo(WriteBytes(file, block));
        CheckIo(CloseFile(file));
        EndProgram(0);
    }
    if (what == "busy-signal") {
        // Blocked outside the platform: the watcher ends the program.
        std::raise(SIGINT);
        volatile unsigned long spins = 0;
        for (;;) spins = spins + 1;
    }
    return 0;
}
