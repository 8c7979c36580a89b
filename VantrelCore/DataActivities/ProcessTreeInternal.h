// DataActivities/ProcessTreeInternal.h: the processes a started program brought about, found in /proc
// and pinned, so that stopping the program also reaches those that left its process group.
#pragma once

#include "VantrelCore/Support/FileDescriptor.h"

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The environment variable that `ProcessTools::start` gives each program, with a value of its own. Every
/// process the program starts inherits it through forks, new sessions and double forks, which is how
/// the ones that left the program's group and were handed to another parent are still found.
inline constexpr std::string_view kProcessTreeMarkVariable = "VANTREL_PROCESS_TREE";

/// A new mark value, different for every call and from those of earlier runs of the application.
[[nodiscard]] std::string newProcessTreeMark();

/// One process found by `findProcessTree`, pinned to the very process seen in the scan.
struct PinnedProcess {
    pid_t pid = -1;
    /// The start time the scan read (clock ticks after boot); with the id it names one process.
    unsigned long long startTime = 0;
    /// A process descriptor opened after the scan and checked against `startTime`; invalid where the
    /// system has none.
    FileDescriptor descriptor;
};

/// Every live process that descends from `root` by parent links, and every live process whose
/// environment holds `kProcessTreeMarkVariable` set to `mark` (none looked for when `mark` is empty),
/// `root` itself left out. Processes that end during the scan, or cannot be read (another user's), are
/// left out. A process whose id was given to another between the scan and the pinning is left out too, so
/// no signal can reach an unrelated program. Never fails.
[[nodiscard]] std::vector<PinnedProcess> findProcessTree(pid_t root, std::string_view mark);

/// A process descriptor (pidfd) of the process, or -1 where the system gives none.
[[nodiscard]] int openProcessDescriptor(pid_t pid);

/// Sends the signal to each pinned process that still runs. Without a process descriptor the start
/// time is checked again right before the signal, which leaves only that short gap open to a reused id.
void signalEach(const std::vector<PinnedProcess>& processes, int signal);

} // namespace vantrel
