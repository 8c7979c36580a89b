// Support/Environment.h: the process environment, read and written under one lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The one lock around the process environment. Every reader and writer of the environment takes
/// it, and so does every place that starts a child process (hold it while copying the environment
/// for the child, or across fork/exec when the child inherits `environ`), because setenv and getenv
/// on other threads are not safe together.
[[nodiscard]] std::mutex& environmentMutex();

/// The variable's value (exact, case-sensitive name); nothing when it is not set.
[[nodiscard]] std::optional<std::string> getEnvironment(std::string_view name);

/// Sets the variable, replacing any value. A name the system refuses (empty, or containing "=" or a
/// NUL) leaves the environment unchanged; gives false in that case.
bool setEnvironment(std::string_view name, std::string_view value);

/// Sets the variable for this process alone, unless the environment already has it: child processes are
/// handed the environment without it (`environmentSnapshot`). For settings a library reads at start-up
/// that must not change the programs the user's steps start.
void setOwnEnvironment(std::string_view name, std::string_view value);

/// Every "NAME=value" entry of the environment at this moment, for handing to a child process; the
/// process's own variables (`setOwnEnvironment`) left out.
[[nodiscard]] std::vector<std::string> environmentSnapshot();

} // namespace vantrel
