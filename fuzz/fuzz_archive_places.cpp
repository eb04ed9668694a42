// The input as PACK.ZIP, opened by the viewer as `zoltavu PACK.ZIP` is, and walked with a fixed
// script of keys: into the entries and back, every member in view described, shown and its SAUCE
// box opened. Checked: whatever the bytes, the run ends through its own q or Esc with exit code 0,
// never by a run-time error or a failure of the machine, and nothing is left mounted (the name
// opens no file afterwards).
#include "fuzz_support.h"
#include "platform/dos/dosfile.h"
#include "viewer/archive_viewer.h"

using namespace viewer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    InScratch inside;
    ClearScratch();
    WriteScratchFile("PACK.ZIP", data, size);
    HeadlessOptions options;
    options.RecordFrames = false;
    options.Keys = ParseKeyScript(
        "\r \r{Left}{Down}\r \ri {Left}{End}\r \r{Left}{Home}{Down}{Down}\r\r\r \ri \r{Left}{Left}{PgDn}\r "
        "q\e\e\e\e");
    ViewerSettings settings;
    settings.Pausing = false;
    settings.Files = {"PACK.ZIP"};
    HeadlessResult result = FuzzRun(options, [&] { RunArchiveViewer(settings); });
    FUZZ_CHECK(!result.Failed);
    FUZZ_CHECK(result.Ended && result.ExitCode == 0);
    DosFile file;
    FUZZ_CHECK(OpenForReading(file, "ART.ANS") != 0);
    return 0;
}
