// Steps/StandardSteps.cpp: registers every step family above the runner.
#include "VantrelCore/Steps/StandardSteps.h"

#include "VantrelCore/DataActivities/DataSteps.h"
#include "VantrelCore/DesktopActivities/DesktopSteps.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/WebDriver/BrowserSteps.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

namespace vantrel {

StepHandlers standardStepHandlers() {
    StepHandlers handlers;
    handlers.set(StepFamily::text, executeText);
    registerFileDataSteps(handlers);
    handlers.set(StepFamily::collection, executeCollection);
    registerDateSteps(handlers);
    handlers.set(StepFamily::forEachRow, executeForEachRow);
    handlers.set(StepFamily::table, executeTable);
    handlers.set(StepFamily::http, executeHTTP);
    handlers.set(StepFamily::process, executeProcess);
    handlers.set(StepFamily::excel, executeExcel);
    handlers.set(StepFamily::database, executeDatabase);
    handlers.set(StepFamily::mail, executeMail);
    registerDesktopSteps(handlers);
    handlers.set(StepFamily::browserScope, executeBrowserScope);
    handlers.set(StepFamily::browserSession, executeInBrowserSession);
    handlers.setBrowserRouting(WebDriverSession::isBrowserTarget);
    handlers.set(StepFamily::navigateURL, executeNavigateURL);
    return handlers;
}

} // namespace vantrel
