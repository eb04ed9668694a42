// Inside the platform: the terminating signals of a process on its own backend. The handler only
// notes the signal; the machine ends the program at its next poll point, or a watcher thread
// does when it does not get there soon.
#pragma once

namespace machine {

// For the process's start-up; a run in a test installs none.
void InstallSignalHandlers();

// At the machine's poll points: a terminating signal that has come ends the program.
void CheckSignal();

}  // namespace machine
