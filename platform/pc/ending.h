// Inside the platform: the ways a program ends (EndProgram and the run-time error stop are in
// pc.h), as the machine's other units, the headless runner and the DOS files use them.
#pragma once

#include <string>
#include <string_view>

#include "platform/pc/pc.h"

namespace machine {

// Runs the ending steps, then the exit procedures still registered, most recent first, each once.
void RunExitProcedures();

// A platform service's part in every ending, before the exit procedures: the DOS files discard
// what was not finished. Each service adds its step once, when it starts; a reset keeps them.
void AddEndingStep(void (*step)());

// Ends the process after a failed run: message on standard error, exit procedures, code 124.
[[noreturn]] void FailProcess(const std::string& message);

// A terminating signal ends the program (exit code 128 + the signal's number) unless an ending
// is already under way: EndOnSignal from a poll point of the machine, through the run control
// as every ending; EndOnSignalNow from the signal watcher, which shuts the backend down and
// ends the process at once.
void EndOnSignal(int signalNumber);
void EndOnSignalNow(int signalNumber);

// The platform's own 16-bit fold of a file name and the line, "SSSS:OOOO", used for run-time
// error locations. A fixed buffer: the stop formats it when memory may be exhausted.
struct ErrorPlace {
    char Text[9];
    std::string_view View() const { return std::string_view(Text, sizeof Text); }
};
ErrorPlace ErrorLocation(const SourcePlace& where);

// No ending under way, no exit procedures, no stop's line, no ending report.
void ResetEnding();

}  // namespace machine
