#include "appgen/command_line.h"

#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/display/quoted_name.h"
#include "platform/pc/pc.h"
#include "zolta_version.h"

namespace appgen {

namespace {

constexpr int UsageExitCode = 64;

// The program as it was called: the last part of argv[0], ready for messages (anyone's bytes).
std::string ProgramName(const char* argv0)
{
    std::string name = argv0 && *argv0 ? argv0 : "zltapp";
    std::size_t slash = name.rfind('/');
    return display::EscapedText(slash == std::string::npos ? name : name.substr(slash + 1));
}

void PrintUsage(std::FILE* out, const std::string& name)
{
    std::fprintf(out,
                 "Usage: %s [OPTION]\n"
                 "The Zolta application generator: apply for the group with the Artist, Coder or\n"
                 "Dist. Site form, to the background music. A saved form becomes HANDLE.ZLT in\n"
                 "the current directory.\n"
                 "\n"
                 "  -h, --help     print this help and exit\n"
                 "  -V, --version  print the version and exit\n"
                 "      --graphics=G  the screen as an image in a terminal: auto (the\n"
                 "                    default: as the terminal answers), kitty, sixel, off\n"
                 "\n"
                 "The music, ZLTAPP.DAT, is read from the current directory, else from the\n"
                 "installed copy. Keys, files and settings: man zltapp\n",
                 name.c_str());
}

[[noreturn]] void UsageError(const std::string& name, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
    PrintUsage(stderr, name);
    std::exit(UsageExitCode);
}

}  // namespace

void ReadCommandLine(int argc, char** argv)
{
    if (argc <= 1) return;
    const std::string name = ProgramName(argv[0]);
    static const option Options[] = {{"help", no_argument, nullptr, 'h'},
                                     {"version", no_argument, nullptr, 'V'},
                                     {"graphics", required_argument, nullptr, 'g'},
                                     {nullptr, 0, nullptr, 0}};
    opterr = 0;  // the messages below name the program as it was called
    optind = 1;
    for (;;) {
        const int previous = optind;
        const int option = getopt_long(argc, argv, "+:hV", Options, nullptr);
        if (option == -1) break;
        switch (option) {
        case 'h': PrintUsage(stdout, name); std::exit(0);
        case 'g':
            if (!ChooseGraphics(optarg))
                UsageError(name, "--graphics takes auto, kitty, sixel or off, not " + display::QuotedName(optarg));
            break;
        case ':':
            UsageError(name,
                       "option " + display::QuotedName(argv[previous < argc ? previous : argc - 1]) + " needs a value");
        case 'V':
            std::printf(
                "%s (Zolta) %s\n"
                "Copyright (C) 2026 The Zolta info pack authors\n"
                "MIT License: free to use, change and share, with NO WARRANTY.\n",
                name.c_str(), ZOLTA_VERSION);
            std::exit(0);
        default: {
            const std::string given = argv[previous < argc ? previous : argc - 1];
            if (given.starts_with("--"))
                UsageError(name, "unknown option " + display::QuotedName(given));
            else
                UsageError(name, "unknown option " + display::QuotedName(std::string("-") + static_cast<char>(optopt)));
        }
        }
    }
    if (optind < argc) UsageError(name, "takes no arguments: " + display::QuotedName(argv[optind]));
}

}  // namespace appgen
