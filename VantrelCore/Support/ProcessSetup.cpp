// Support/ProcessSetup.cpp: the process-wide settings every program using the core makes once.
#include "VantrelCore/Support/ProcessSetup.h"

#include <csignal>

namespace vantrel {

void prepareProcess() {
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace vantrel
