// tests/TestSupport/CaseProcesses.h: every process a desktop test case caused ends with the case.
#pragma once

namespace vantrel::testsupport {

/// Marks this process's environment so that every process started from it, directly or by a program
/// it started (a launcher that forks its application and exits, an application that daemonises), carries
/// the mark; and ends every marked process, this one aside, when the test program's cases are done.
/// An application such as an office suite outlives the process a test started and would otherwise
/// cover the desktop of every later case.
void endCaseProcessesWithTheProgram();

/// Ends (SIGKILL) every process that carries this process's mark, and reaps those that are its own
/// children; returns how many it ended.
int endCaseProcesses();

} // namespace vantrel::testsupport
