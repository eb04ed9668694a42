#include "viewer/command_line.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/display/quoted_name.h"
#include "platform/render/png_writer.h"
#include "viewer/key_help.h"
#include "zolta_version.h"

namespace viewer {

namespace {

constexpr std::string_view Version = ZOLTA_VERSION;

enum OptionCode : int {
    HelpOption = 'h',
    VersionOption = 'V',
    JobsOption = 'j',
    RowsOption = 256,
    NoPauseOption,
    IceOption,
    BlinkOption,
    PackOption,
    EncodingOption,
    RenderOption,
    ScaleOption,
    PrintOption,
    ColorOption,
    SpeedOption,
    GraphicsOption,
};

constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {"rows", required_argument, nullptr, RowsOption},
    {"no-pause", no_argument, nullptr, NoPauseOption},
    {"ice", no_argument, nullptr, IceOption},
    {"blink", no_argument, nullptr, BlinkOption},
    {"pack", no_argument, nullptr, PackOption},
    {"encoding", required_argument, nullptr, EncodingOption},
    {"render", required_argument, nullptr, RenderOption},
    {"scale", required_argument, nullptr, ScaleOption},
    {"jobs", required_argument, nullptr, JobsOption},
    {"print", no_argument, nullptr, PrintOption},
    {"color", required_argument, nullptr, ColorOption},
    {"speed", required_argument, nullptr, SpeedOption},
    {"graphics", required_argument, nullptr, GraphicsOption},
    {nullptr, 0, nullptr, 0},
};
// A leading ':' makes a missing value its own answer; help and version are the short ones.
constexpr const char* ShortOptions = ":hVj:";

// The program as it was called, ready for messages: argv[0] is anyone's bytes.
std::string BaseName(const char* path)
{
    std::string_view name = path ? path : "";
    if (std::size_t slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    return name.empty() ? std::string("zoltavu") : display::EscapedText(name);
}

CommandLine Stop(int exitCode, std::string errors)
{
    CommandLine commandLine;
    commandLine.ExitCode = exitCode;
    commandLine.Errors = std::move(errors);
    return commandLine;
}

// A mistake in the command line: the error, then the usage, on standard error.
CommandLine UsageError(const std::string& programName, const std::string& error)
{
    return Stop(UsageExitCode, programName + ": " + error + "\n" + UsageText(programName));
}

// A path the viewer cannot reach: the error alone, with a DOS error number as exit code.
CommandLine PathError(const std::string& programName, const std::string& path, int error, const char* doing = "")
{
    const bool missing = error == ENOENT || error == ENOTDIR;
    return Stop(missing ? MissingPathExitCode : UnreachablePathExitCode,
                programName + ": " + doing + display::QuotedName(path) + ": " + std::strerror(error) + "\n");
}

// The folder a FILE lies in, and its name there.
void SplitFilePath(const std::string& path, std::string& folder, std::string& name)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
}

bool SameFolder(const struct stat& left, const struct stat& right)
{
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
}

// The option that getopt_long could not take, as the user wrote it, quoted for the message.
std::string OffendingOption(char* argv[], int optionIndex)
{
    if (optopt > 0 && optopt < RowsOption) return display::QuotedName(std::string("-") + static_cast<char>(optopt));
    std::string text = argv[optionIndex - 1];
    if (std::size_t equals = text.find('='); equals != std::string::npos) text.resize(equals);
    return display::QuotedName(text);
}

// At most this many worker processes for --render.
constexpr int MaxJobs = 1024;

bool ReadNumber(const std::string& text, int least, int most, int& number)
{
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    number = std::stoi(text);
    return number >= least && number <= most;
}

// A path as given, made independent of the folder the run goes into.
std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/') return path;
    char here[4096];
    if (!getcwd(here, sizeof here)) return path;
    return std::string(here) + "/" + path;
}

// Reads standard input whole (bounded): the art of a "-" run.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (bytes.size() > MaxStandardInputBytes) {
            error = "more than " + std::to_string(MaxStandardInputBytes >> 20) + " MiB of art";
            return false;
        }
    }
}

// Fast (in any case) or one of the modem speeds, in plain digits.
bool ReadSpeed(const std::string& value, std::uint32_t& speed)
{
    if (value.size() == 4 && std::equal(value.begin(), value.end(), "fast", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        })) {
        speed = 0;
        return true;
    }
    for (std::uint32_t modem : ModemSpeeds)
        if (value == std::to_string(modem)) {
            speed = modem;
            return true;
        }
    return false;
}

}  // namespace

std::string UsageText(std::string_view programName)
{
    const std::string name(programName);
    return "Usage: " + name +
           " [OPTIONS] [DIR | FILE...]\n"
           "Shows the NFO and ANSi art of a folder (the current one by default) in a\n"
           "list, or the FILEs given (one FILE at once). Without arguments: the info\n"
           "pack's own viewer of the current folder.\n"
           "\n"
           "  -h, --help       show this help and end\n"
           "  -V, --version    show the version and end\n"
           "      --rows=N     show files in 25 or 50 rows (F2 switches)\n"
           "      --no-pause   start each file at its end; --pack: no pauses (F3 switches)\n"
           "      --ice        iCE colours for every file: bright backgrounds, no blink\n"
           "      --blink      blinking for every file (else SAUCE and ESC[?33h/l decide)\n"
           "      --encoding=E auto (the default): UTF-8 text in an NFO, ANS, ASC, DIZ or\n"
           "                   TXT file shown in code page 437; cp437: every byte as it\n"
           "                   is; utf8: every file read as UTF-8\n"
           "      --speed=BPS  draw files at a modem's pace: Fast (default), 300..115200\n"
           "      --pack       the info pack's rules on a DIR: *.NFO and *.ANS,\n"
           "                   descriptions from ZOLTAVU.LST only, the pack's display\n"
           "      --render=OUT.png  write the FILE as a PNG image, nothing shown;\n"
           "      --render=DIR/     every FILE (or the folder's art) as DIR/NAME.png\n"
           "      --scale=N    PNG pixels N x N times as large (1-16)\n"
           "  -j, --jobs=N     N PNG files at once (default: one per core)\n"
           "      --print      write the FILEs as text with colours and end (also\n"
           "                   when standard output is not a terminal)\n"
           "      --color=WHEN colours of that text: auto (on a terminal), always,\n"
           "                   never, or the depth 16, 256 or truecolor\n"
           "      --graphics=G in a terminal, the screen as an image: auto, kitty, sixel,\n"
           "                   off\n"
           "A FILE of - reads the art from standard input.\n"
           "\n" +
           KeyHelpText(ListKeys(), 79, "Keys with arguments:") +
           KeyHelpText(DisplayKeys(), 79, "One FILE shows at once. In a display") +
           KeyHelpText(PackKeys(), 79, "Keys without arguments:");
}

CommandLine ReadCommandLine(int argc, char* argv[])
{
    CommandLine commandLine;
    ViewerSettings& settings = commandLine.Settings;
    settings.ProgramName = BaseName(argc > 0 ? argv[0] : nullptr);
    const std::string& programName = settings.ProgramName;

    bool encodingGiven = false;
    bool printAsked = false;
    bool speedGiven = false;
    optind = 0;  // a fresh scan (glibc), also when asked again
    opterr = 0;  // the messages are ours
    for (;;) {
        optopt = 0;
        const int code = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
        if (code == -1) break;
        switch (code) {
        case HelpOption: commandLine.Output = UsageText(programName); return commandLine;
        case VersionOption:
            commandLine.Output = programName + " (Zolta) " + std::string(Version) +
                                 "\nCopyright (C) 2026 The Zolta info pack authors\n"
                                 "MIT License: free to use, change and share, with NO WARRANTY.\n";
            return commandLine;
        case RowsOption: {
            const std::string value = optarg;
            if (value != "25" && value != "50")
                return UsageError(programName, "--rows takes 25 or 50, not " + display::QuotedName(value));
            settings.Rows = value == "25" ? 25 : 50;
            break;
        }
        case NoPauseOption: settings.Pausing = false; break;
        case IceOption:
        case BlinkOption: {
            const IceMode mode = code == IceOption ? IceMode::On : IceMode::Off;
            if (settings.Ice != IceMode::AsTheFileSays && settings.Ice != mode)
                return UsageError(programName, "--ice and --blink cannot both be given");
            settings.Ice = mode;
            break;
        }
        case PackOption: settings.PackRules = true; break;
        case GraphicsOption: {
            const std::string value = optarg;
            if (value != "auto" && value != "kitty" && value != "sixel" && value != "off")
                return UsageError(programName,
                                  "--graphics takes auto, kitty, sixel or off, not " + display::QuotedName(value));
            settings.Graphics = value;
            break;
        }
        case EncodingOption: {
            const std::string value = optarg;
            if (value == "auto") {
                settings.Encoding = TextEncoding::Auto;
            } else if (value == "cp437") {
                settings.Encoding = TextEncoding::Cp437;
            } else if (value == "utf8") {
                settings.Encoding = TextEncoding::Utf8;
            } else {
                return UsageError(programName,
                                  "--encoding takes auto, cp437 or utf8, not " + display::QuotedName(value));
            }
            encodingGiven = true;
            break;
        }
        case RenderOption:
            settings.RenderTarget = optarg;
            if (settings.RenderTarget.empty()) return UsageError(programName, "--render takes a PNG file or a folder/");
            settings.Mode = RunMode::Render;
            break;
        case ScaleOption:
        case JobsOption: {
            const std::string value = optarg;
            const int most = code == ScaleOption ? render::MaxScale : MaxJobs;
            int number = 0;
            if (!ReadNumber(value, 1, most, number))
                return UsageError(programName, std::string(code == ScaleOption ? "--scale" : "-j") + " takes 1 to " +
                                                   std::to_string(most) + ", not " + display::QuotedName(value));
            (code == ScaleOption ? settings.Scale : settings.Jobs) = number;
            break;
        }
        case PrintOption: printAsked = true; break;
        case ColorOption: {
            const std::string value = optarg;
            constexpr std::pair<std::string_view, ColourChoice> Choices[] = {
                {"auto", ColourChoice::Auto}, {"always", ColourChoice::Always}, {"never", ColourChoice::Never},
                {"16", ColourChoice::Ansi16}, {"256", ColourChoice::Xterm256},  {"truecolor", ColourChoice::TrueColour},
            };
            auto found = std::find_if(std::begin(Choices), std::end(Choices),
                                      [&](const auto& choice) { return choice.first == value; });
            if (found == std::end(Choices))
                return UsageError(programName, "--color takes auto, always, never, 16, 256 or truecolor, not " +
                                                   display::QuotedName(value));
            settings.Colours = found->second;
            break;
        }
        case SpeedOption: {
            const std::string value = optarg;
            if (!ReadSpeed(value, settings.Speed))
                return UsageError(programName,
                                  "--speed takes Fast or one of 300, 1200, 2400, 9600, 14400, 19200, "
                                  "28800, 38400, 57600, 115200, not " +
                                      display::QuotedName(value));
            speedGiven = true;
            break;
        }
        case ':': return UsageError(programName, "option " + OffendingOption(argv, optind) + " needs a value");
        default:
            if (optopt >= RowsOption)
                return UsageError(programName, "option " + OffendingOption(argv, optind) + " takes no value");
            return UsageError(programName, "unknown option " + OffendingOption(argv, optind));
        }
    }
    if (settings.PackRules && settings.Ice != IceMode::AsTheFileSays)
        return UsageError(programName, "--ice and --blink do not go with --pack, whose display always blinks");
    if (settings.PackRules && encodingGiven)
        return UsageError(programName, "--encoding does not go with --pack, whose display reads code page 437");
    if (settings.Mode == RunMode::Render && printAsked)
        return UsageError(programName, "--render and --print cannot both be given");
    if (settings.PackRules && (settings.Mode == RunMode::Render || printAsked))
        return UsageError(programName, "--render and --print do not go with --pack, whose display is the pack's own");
    // Text for a pipe, as cat and less do, unless a backend is asked for by name (the tests'
    // headless runs) or the pack's rules are: those keep their display.
    const char* forcedBackend = std::getenv("ZOLTA_BACKEND");
    if (settings.Mode == RunMode::Browse &&
        (printAsked || (!isatty(1) && !settings.PackRules && !(forcedBackend && *forcedBackend))))
        settings.Mode = RunMode::Print;
    if (settings.PackRules && speedGiven)
        return UsageError(programName, "--speed does not go with --pack, whose display shows a file at once");

    // The paths: one DIR, or FILEs of one folder.
    std::vector<std::string> directories;
    std::vector<std::string> files;
    bool standardInput = false;
    for (int i = optind; i < argc; ++i) {
        if (std::string_view(argv[i]) == "-") {
            standardInput = true;
            continue;
        }
        struct stat status {};
        if (stat(argv[i], &status) != 0) return PathError(programName, argv[i], errno);
        (S_ISDIR(status.st_mode) ? directories : files).emplace_back(argv[i]);
    }
    if (directories.size() > 1)
        return UsageError(programName, "give one DIR, not " + std::to_string(directories.size()));
    if (!directories.empty() && !files.empty())
        return UsageError(programName, "give a DIR or FILEs, not both (" + display::QuotedName(directories.front()) +
                                           " is a folder)");
    if (settings.PackRules && !files.empty())
        return UsageError(programName, "--pack reads a whole folder: give it a DIR, not FILEs");

    if (standardInput) {
        if (!directories.empty() || !files.empty() || settings.PackRules)
            return UsageError(programName, "- (standard input) is given alone");
        if (!settings.RenderTarget.empty()) settings.RenderTarget = AbsolutePath(settings.RenderTarget);
        std::string error;
        if (!ReadStandardInput(commandLine.StandardInput, error))
            return Stop(1, programName + ": standard input: " + error + "\n");
        settings.FromStandardInput = true;
        settings.Files = {StandardInputName};
        commandLine.Run = true;
        return commandLine;
    }
    if (!settings.RenderTarget.empty()) settings.RenderTarget = AbsolutePath(settings.RenderTarget);
    if (!directories.empty()) settings.Folder = directories.front();
    struct stat firstFolder {};
    for (const std::string& path : files) {
        std::string folder, name;
        SplitFilePath(path, folder, name);
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0) return PathError(programName, folder, errno);
        if (settings.Files.empty()) {
            settings.Folder = folder;
            firstFolder = status;
        } else if (!SameFolder(status, firstFolder)) {
            return UsageError(programName, "the FILEs must all be in one folder (" + display::QuotedName(path) +
                                               " is not in " + display::QuotedName(settings.Folder) + ")");
        }
        settings.Files.push_back(name);
    }

    if (chdir(settings.Folder.c_str()) != 0) return PathError(programName, settings.Folder, errno, "cannot enter ");
    commandLine.Run = true;
    return commandLine;
}

}  // namespace viewer
