// Steps/StandardSteps.cpp: registers every step family above the runner.
#include "VantrelCore/Steps/StandardSteps.h"

#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DesktopActivities/DesktopSteps.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/WebDriver/BrowserSteps.h"

namespace vantrel {

StepHandlers standardStepHandlers() {
    StepHandlers handlers;
    registerTextSteps(handlers);
    registerFileDataSteps(handlers);
    registerCollectionSteps(handlers);
    registerDateSteps(handlers);
    handlers.set(StepFamily::forEachRow, executeForEachRow);
    registerTableSteps(handlers);
    handlers.set(StepFamily::http, executeHTTP);
    registerProcessSteps(handlers);
    registerExcelSteps(handlers);
    handlers.set(StepFamily::database, executeDatabase);
    registerMailSteps(handlers);
    registerDesktopSteps(handlers);
    registerBrowserSteps(handlers);
    return handlers;
}

} // namespace vantrel
