// Support/ProcessSetup.cpp: the process-wide settings every program using the core makes once.
#include "VantrelCore/Support/ProcessSetup.h"

#include <csignal>
#include <cstdlib>

namespace vantrel {

void prepareProcess() {
    ::signal(SIGPIPE, SIG_IGN);
    ::setenv("QT_NO_GLIB", "1", 1);
}

} // namespace vantrel
