// tests/PlatformX11/OfficeProgram.cpp: LibreOffice on a profile of its own.
#include "OfficeProgram.h"

#include "TestSupport/CaseProcesses.h"
#include "TestSupport/FileBytes.h"

#include "FixtureApplication.h"
#include "XdoTool.h"

#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

namespace {

// No first-start wizard, tip of the day, news bar or question about the default file formats, no
// document recovery of an earlier run, and no completion of a sheet's cells from what the column holds.
constexpr std::string_view kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="FirstStartWizardCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Office"><prop oor:name="ooSetupInstCompleted" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>7.4</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="LastTimeGetInvolvedShown" oor:op="fuse"><value>2000000000</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="LastTimeDonateShown" oor:op="fuse"><value>2000000000</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowLinkWarningDialog" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="WarnAlienFormat" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Input"><prop oor:name="AutoInput" oor:op="fuse"><value>false</value></prop></item>
)";

// Where and how large a module's new document's window opens: left, top, width, height of its client
// area, then the state (1: neither maximised nor minimised).
[[nodiscard]] std::string windowSetting(OfficeModule module, const Rect& place) {
    const std::string factory = module == OfficeModule::writer ? "com.sun.star.text.TextDocument"
                                                               : "com.sun.star.sheet.SpreadsheetDocument";
    const auto whole = [](double value) { return std::to_string(std::lround(value)); };
    return "<item oor:path=\"/org.openoffice.Setup/Office/Factories/org.openoffice.Setup:Factory['" +
           factory + "']\"><prop oor:name=\"ooSetupFactoryWindowAttributes\" oor:op=\"fuse\"><value>" +
           whole(place.x) + "," + whole(place.y) + "," + whole(place.width) + "," + whole(place.height) +
           ";1;0,0,0,0;</value></prop></item>\n";
}

} // namespace

OfficeProgram::OfficeProgram(OfficeModule module, const std::string& folder, const Rect& place) {
    std::filesystem::create_directories(folder + "/profile/user");
    writeBytes(folder + "/profile/user/registrymodifications.xcu",
               std::string(kProfileSettings) + windowSetting(module, place) + "</oor:items>\n");
    qputenv("SAL_USE_VCLPLUGIN", "gtk3");
    m_program = std::make_unique<StartedProgram>(std::vector<std::string>{
        "/usr/bin/soffice", module == OfficeModule::writer ? "--writer" : "--calc", "--norestore", "--nologo",
        "-env:UserInstallation=file://" + folder + "/profile"});
    m_shown = eventually(
        [&] {
            return xdotool(
                {"search", "--onlyvisible", "--name", QString::fromStdString("^" + untitled(module) + "$")});
        },
        std::chrono::seconds(60));
}

OfficeProgram::~OfficeProgram() {
    m_program.reset();
    (void)endCaseProcesses();
}

std::string OfficeProgram::untitled(OfficeModule module) {
    return module == OfficeModule::writer ? "Untitled 1 - LibreOffice Writer"
                                          : "Untitled 1 - LibreOffice Calc";
}

std::string OfficeProgram::bundleId(OfficeModule module) {
    return module == OfficeModule::writer ? "libreoffice-writer" : "libreoffice-calc";
}

} // namespace vantrel::testsupport
