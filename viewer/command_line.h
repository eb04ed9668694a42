// The viewer's command line, zoltavu [OPTIONS] [DIR | FILE...]: read before the platform starts,
// so that the help, the version and every mistake reach the user's own terminal untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

enum class IceMode : std::uint8_t {
    AsTheFileSays,  // the SAUCE flag, and ESC[?33h / ESC[?33l in the file
    On,             // --ice: bright backgrounds, whatever the file says
    Off,            // --blink: blinking, whatever the file says
};

// How the text of a file is read.
enum class TextEncoding : std::uint8_t {
    Auto,   // UTF-8 for an NFO, ANS, ASC, DIZ or TXT file that is valid UTF-8 beyond ASCII
    Cp437,  // every byte a code page 437 character
    Utf8,   // every file decoded from UTF-8
};

// What a run with arguments does with its files.
enum class RunMode : std::uint8_t {
    Browse,  // the list and the display, on the terminal or a window
    Render,  // --render: PNG files, nothing shown
    Print,   // --print, or standard output not a terminal: the art as text, nothing shown
};

// --color: whether text for a pipe has colours, and in which depth.
enum class ColourChoice : std::uint8_t {
    Auto,    // colours when standard output is a terminal, in the depth its COLORTERM/TERM say
    Always,  // colours in that depth wherever the output goes
    Never,
    Ansi16,
    Xterm256,
    TrueColour,
};
// The speeds of the modem emulation after Fast (0): bits per second.
inline constexpr std::uint32_t ModemSpeeds[] = {300, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 57600, 115200};

// What a run with arguments does; the folder is already the current directory.
struct ViewerSettings {
    std::string ProgramName = "zoltavu";  // as it was called, in every message
    std::uint8_t Rows = 25;
    bool Pausing = true;      // with arguments: off starts a display at the end of its file
    std::uint32_t Speed = 0;  // a modem's bits per second (ModemSpeeds), 0 for Fast
    IceMode Ice = IceMode::AsTheFileSays;
    TextEncoding Encoding = TextEncoding::Auto;
    bool PackRules = false;          // --pack: the pack's catalogue and display
    std::string Graphics;            // --graphics, for the platform (empty: not given)
    std::string Folder = ".";        // the DIR, or the folder of the FILEs, as given
    std::vector<std::string> Files;  // the FILEs (their names in Folder); none: the whole folder
    RunMode Mode = RunMode::Browse;
    std::string RenderTarget;  // --render: an absolute path, a folder when it ends in '/'
    int Scale = 1;             // --scale
    int Jobs = 0;              // -j: worker processes, 0 for the number of cores
    ColourChoice Colours = ColourChoice::Auto;
    // "-": the art is standard input's bytes, read whole (CommandLine::StandardInput) and held as
    // a file of memory under StandardInputName; nothing of it is written anywhere.
    bool FromStandardInput = false;
};

// The DOS name standard input's art is read under.
inline constexpr const char* StandardInputName = "STDIN.ANS";
// The most of standard input read as art.
inline constexpr std::size_t MaxStandardInputBytes = std::size_t{64} << 20;

struct CommandLine {
    bool Run = false;  // otherwise the program ends at once with ExitCode
    ViewerSettings Settings;
    std::string Output;                       // for standard output (the help, the version)
    std::string Errors;                       // for standard error (a one-line error, perhaps the usage after it)
    std::vector<std::uint8_t> StandardInput;  // "-": the bytes read, to be mounted
    int ExitCode = 0;
};

// The exit codes of a command line the viewer cannot run: EX_USAGE, and DOS error 2 for a path
// that does not exist (5 for one it may not reach).
inline constexpr int UsageExitCode = 64;
inline constexpr int MissingPathExitCode = 2;
inline constexpr int UnreachablePathExitCode = 5;

// Reads the options and the paths (argv[0] names the program) and, for a run, makes the folder
// the current directory.
CommandLine ReadCommandLine(int argc, char* argv[]);

std::string UsageText(std::string_view programName);

}  // namespace viewer
