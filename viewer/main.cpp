// ZOLTAVU: the group's NFO and ANSi viewer.
#include <cstdio>
#include <utility>

#include "platform/dos/dosfile.h"
#include "platform/pc/pc.h"
#include "viewer/archive_viewer.h"
#include "viewer/command_line.h"
#include "viewer/main_loop.h"
#include "viewer/print_files.h"
#include "viewer/render_files.h"

namespace {

// "-": standard input's bytes become a file of memory under a DOS name, read as any file is.
void MountStandardInput(viewer::CommandLine& commandLine)
{
    if (commandLine.Settings.FromStandardInput)
        MountFile(viewer::StandardInputName, BytesOf(std::move(commandLine.StandardInput)));
}

}  // namespace

int main(int argc, char* argv[])
{
    // Without arguments: the info pack's viewer of the current directory, as it always was.
    if (argc <= 1) {
        StartPlatform();
        viewer::RunViewer();
    }
    viewer::CommandLine commandLine = viewer::ReadCommandLine(argc, argv);
    if (!commandLine.Run) {
        std::fputs(commandLine.Output.c_str(), stdout);
        std::fputs(commandLine.Errors.c_str(), stderr);
        return commandLine.ExitCode;
    }
    const viewer::ViewerSettings& settings = commandLine.Settings;
    if (settings.Mode != viewer::RunMode::Browse) {
        StartPlatformWithoutDisplay();
        MountStandardInput(commandLine);
        return settings.Mode == viewer::RunMode::Render ? viewer::RenderFiles(settings) : viewer::PrintFiles(settings);
    }
    if (!commandLine.Settings.Graphics.empty()) ChooseGraphics(commandLine.Settings.Graphics.c_str());
    StartPlatform();
    MountStandardInput(commandLine);
    viewer::RunArchiveViewer(settings);
}
