// Entry/ApplicationMain.h: what the orvo-vantrel program does from its first line to its exit.
#pragma once

namespace vantrel {

/// Sets up the process (a second start of itself with single-threaded OpenMP for text recognition,
/// the core's process settings, the home folder as working folder), makes the `QApplication`, and
/// either becomes the one instance of the data folder and runs the application until it quits
/// (0), or asks the running instance to raise its window and returns 0. SIGINT and SIGTERM quit as
/// "Quit" does.
int applicationMain(int argc, char** argv);

} // namespace vantrel
