// Inside the platform: the DOS layer's open files as a fresh machine and an ending treat them.
#pragma once

namespace dos {

// Files being created or replaced and not yet closed: their temporaries are removed and the
// names keep what they held. Every ending does it before the exit procedures (an ending step).
void DiscardUnfinishedFiles();

// Every descriptor of the layer closed, the unfinished files discarded first (a run may end with
// files open) and the files of memory unmounted: what a fresh machine starts from.
void CloseAllFiles();

}  // namespace dos
