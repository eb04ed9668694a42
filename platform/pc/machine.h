// Inside the platform: what the machine, the headless backend and the file layer share. Not for
// program code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/backend/backend.h"
#include "platform/pc/pc.h"

namespace machine {

// Puts the whole machine into the start state of an adapter: video, console, keyboard, heap
// (blocks still held are released) and limit, exit procedures, random seed, file failures and open files.
void Reset(Adapter adapter);

// Gives back every heap block still allocated (Reset does it).
void ReleaseHeap();

// Makes a backend current (nullptr: none) and returns the previous one.
std::unique_ptr<Backend> Install(std::unique_ptr<Backend> backend);

// After Backend::Start: remembers the attribute under the cursor as the one SetTextMode gives
// the console.
void NoteProgramStart();

std::size_t KeyQueueLength();
std::size_t KeyBytesRead();

// The time of day at the clock's zero, in milliseconds since midnight.
void SetStartTimeOfDay(std::uint32_t milliseconds);

// Whether RunHeadless is running a body (the program's end throws instead of exiting).
void SetInProcessRun(bool on);
bool InProcessRun();

// Ends the process after a failed headless run: message on stderr, exit procedures, code 124.
[[noreturn]] void FailProcess(const std::string& message);

// Runs the exit procedures still registered, most recent first, each once.
void RunExitProcedures();

// The ending report as it will be printed (already in the locale's encoding), and its printing on
// stderr, which Finish does after the backend's shutdown without allocating; a headless run in
// process keeps it for the test to read.
const std::string& EndingReport();
void PrintEndingReport();

// The platform's own 16-bit fold of a file name and the line, "SSSS:OOOO", used for run-time
// error locations. A fixed buffer: the stop formats it when memory may be exhausted.
struct ErrorPlace {
    char Text[9];
    std::string_view View() const { return std::string_view(Text, sizeof Text); }
};
ErrorPlace ErrorLocation(const SourcePlace& where);

// Open descriptors of the file layer, closed by Reset (a run may end with files open).
void CloseAllFiles();
// Files being created or replaced and not yet closed: their temporaries are removed and the
// names keep what they held. Every ending does it before the exit procedures.
void DiscardUnfinishedFiles();
void ResetFileFailures();

}  // namespace machine
