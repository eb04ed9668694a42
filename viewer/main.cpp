// ZOLTAVU: the group's NFO and ANSi viewer.
#include <cstdio>

#include "platform/pc/pc.h"
#include "viewer/archive_viewer.h"
#include "viewer/command_line.h"
#include "viewer/main_loop.h"
#include "viewer/print_files.h"
#include "viewer/render_files.h"

namespace {

// The run whose art came from standard input, for the removal of its copy at the end.
viewer::ViewerSettings StandardInputRun;

}  // namespace

int main(int argc, char* argv[])
{
    // Without arguments: the info pack's viewer of the current directory, as it always was.
    if (argc <= 1) {
        StartPlatform();
        viewer::RunViewer();
    }
    const viewer::CommandLine commandLine = viewer::ReadCommandLine(argc, argv);
    if (!commandLine.Run) {
        std::fputs(commandLine.Output.c_str(), stdout);
        std::fputs(commandLine.Errors.c_str(), stderr);
        return commandLine.ExitCode;
    }
    const viewer::ViewerSettings& settings = commandLine.Settings;
    if (settings.Mode != viewer::RunMode::Browse) {
        StartPlatformWithoutDisplay();
        const int exitCode =
            settings.Mode == viewer::RunMode::Render ? viewer::RenderFiles(settings) : viewer::PrintFiles(settings);
        viewer::RemoveStandardInputFolder(settings);
        return exitCode;
    }
    if (!commandLine.Settings.Graphics.empty()) ChooseGraphics(commandLine.Settings.Graphics.c_str());
    StartPlatform();
    if (settings.FromStandardInput) {
        StandardInputRun = settings;
        AddExitProcedure([] { viewer::RemoveStandardInputFolder(StandardInputRun); });
    }
    viewer::RunArchiveViewer(settings);
}
