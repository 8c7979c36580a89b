// Support/ProcessSetup.cpp: the process-wide settings every program using the core makes once.
#include "VantrelCore/Support/ProcessSetup.h"

#include "VantrelCore/Support/Environment.h"

#include <csignal>
#include <cstdlib>

namespace vantrel {

void prepareProcess() {
    ::signal(SIGPIPE, SIG_IGN);
    // This process's alone: the programs that steps start keep their toolkits' usual event loops.
    setOwnEnvironment("QT_NO_GLIB", "1");
}

} // namespace vantrel
