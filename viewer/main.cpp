// ZOLTAVU: the group's NFO and ANSi viewer.
#include <cstdio>

#include "platform/pc/pc.h"
#include "viewer/archive_viewer.h"
#include "viewer/command_line.h"
#include "viewer/main_loop.h"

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
    if (!commandLine.Settings.Graphics.empty()) ChooseGraphics(commandLine.Settings.Graphics.c_str());
    StartPlatform();
    viewer::RunArchiveViewer(commandLine.Settings);
}
