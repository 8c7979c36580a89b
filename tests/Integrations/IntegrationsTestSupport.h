// tests/Integrations/IntegrationsTestSupport.h: runner harness, temporary folders, fixtures, openpyxl view.
#pragma once

#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/QuietDriver.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/RunEvent.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Steps/StandardSteps.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/StepFailure.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::testing_integrations {

namespace fs = std::filesystem;

/// The shared test folder, seen as a filesystem path as the workbook tests use it.
class TemporaryFolder : public testsupport::TemporaryFolder {
public:
    TemporaryFolder()
        : testsupport::TemporaryFolder("vantrel-integrations-")
        , m_fsPath(testsupport::TemporaryFolder::path()) {}

    [[nodiscard]] const fs::path& path() const { return m_fsPath; }
    [[nodiscard]] std::string file(std::string_view name) const { return *this / name; }

private:
    fs::path m_fsPath;
};

/// Sets an environment variable for the life of the object and puts back the previous value.
using ScopedEnvironment = testsupport::EnvironmentValue;

inline std::string fixture(std::string_view name) {
    return std::string(VANTREL_SOURCE_DIR) + "/tests/Integrations/fixtures/" + std::string(name);
}

inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Copies a fixture into the folder and gives the copy's path.
inline std::string copyFixture(const TemporaryFolder& folder, std::string_view name,
                               std::string_view as = {}) {
    const std::string target = folder.file(as.empty() ? name : as);
    fs::copy_file(fixture(name), target, fs::copy_options::overwrite_existing);
    return target;
}

/// A member of a package through the system's unzip, independent of the reader under test.
inline std::optional<std::string> memberBytes(const std::string& archive, const std::string& member) {
    const auto result = ProcessTools::run("/usr/bin/unzip", {"-p", archive, member}, {}, {});
    if (result.status != 0) return std::nullopt;
    return result.outputData;
}

/// The member names of a package, folders left out, in archive order.
inline std::vector<std::string> memberNames(const std::string& archive) {
    const auto result = ProcessTools::run("/usr/bin/unzip", {"-Z1", archive}, {}, {});
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos) end = result.output.size();
        std::string name = result.output.substr(start, end - start);
        if (!name.empty() && name.back() != '/') names.push_back(name);
        start = end + 1;
    }
    return names;
}

/// The workbook as openpyxl reads it: {"sheets": [...], "cells": {sheet: {"A1": value}}}.
inline JSONValue openpyxlView(const std::string& path) {
    const auto result = ProcessTools::run("/usr/bin/python3", {fixture("read_back.py"), path},
                                          {.timeout = 120, .outputLimit = 64 << 20}, {});
    EXPECT_EQ(result.status, 0) << result.error;
    return JSONValue::parse(result.output);
}

/// A runner with a variable store, calling one family's handler directly.
class StepHarness {
public:
    StepHarness()
        : runner(
              driver, [this](const RunEvent& event) { events.push_back(event); }, standardStepHandlers()) {
        scope.variables = std::make_shared<RunVariables>();
    }

    /// The handler's StepFailure message, or "" when the step succeeded.
    std::string failure(const std::function<void()>& body) {
        try {
            body();
        } catch (const StepFailure& failure) {
            return failure.what();
        }
        return {};
    }

    [[nodiscard]] std::string variable(std::string_view name) const {
        return scope.variables->get(name).value_or("<absent>");
    }

    testsupport::QuietDriver driver;
    std::vector<RunEvent> events;
    WorkflowRunner runner;
    RunScope scope;
};

} // namespace vantrel::testing_integrations
