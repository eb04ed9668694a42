// Runs a program to its end without a terminal, standard input from /dev/null, and keeps what
// it wrote to standard output and standard error: for command lines and headless runs.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
    std::string Program;                 // path of the binary
    std::vector<std::string> Arguments;  // argv[1..]
    std::string WorkingDirectory;        // empty: the test's own
    // The test's environment, then these entries in order: "NAME=value" sets, "NAME" removes.
    std::vector<std::string> Environment;
};

struct ProgramResult {
    int Status = -1;  // the exit code, or 128 + the signal that ended it (as a shell's $?)
    std::string Output, ErrorOutput;
};

// Throws std::runtime_error when the program cannot be started (a missing one gives 127).
ProgramResult RunProgram(const ProgramRun& run);

}  // namespace e2e
