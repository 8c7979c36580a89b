// Views/Shell/PendingModelCommands.cpp: stand-ins for the run and recording commands.
#include "Views/Shell/PendingModelCommands.h"

namespace vantrel {

void runTask(AppModel&, const std::string&) {}
void stopRun(AppModel&) {}
void recordNewTask(AppModel&) {}
void recordHere(AppModel&, const std::string&, const std::optional<std::string>&) {}
void repeatRun(AppModel&, const RunRecord&) {}

} // namespace vantrel
