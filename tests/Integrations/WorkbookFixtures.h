// tests/Integrations/WorkbookFixtures.h: the workbook fixtures, and workbooks seen independently of the
// reader under test: their members through the system's unzip and their cells through openpyxl.
#pragma once

#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Integrations/XLSXInternal.h"

#include "TestSupport/TestPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// The path of a file in tests/Integrations/fixtures.
inline std::string fixture(std::string_view name) {
    return std::string(testsupport::kSourceDir) + "/tests/Integrations/fixtures/" + std::string(name);
}

/// Copies a fixture into the folder (as `as` when given) and gives the copy's path.
inline std::string copyFixture(const TemporaryFolder& folder, std::string_view name,
                               std::string_view as = {}) {
    const std::string target = folder / (as.empty() ? name : as);
    std::filesystem::copy_file(fixture(name), target, std::filesystem::copy_options::overwrite_existing);
    return target;
}

/// A member of a package through the system's unzip (Tool::unzip), independent of the reader under test.
inline std::optional<std::string> memberBytes(const std::string& archive, const std::string& member) {
    // unzip reads member names as wildcard patterns: "[Content_Types].xml" would match nothing.
    const auto result = ProcessTools::run(
        "/usr/bin/unzip", {"-p", archive, xlsx_internal::literalMemberPattern(member)}, {}, {});
    if (result.status != 0) return std::nullopt;
    return result.outputData;
}

/// The bytes of a member the package must hold; a missing member fails the test (and gives "").
inline std::string requiredMemberBytes(const std::string& archive, const std::string& member) {
    std::optional<std::string> bytes = memberBytes(archive, member);
    if (!bytes) {
        ADD_FAILURE() << archive << " has no member " << member;
        return {};
    }
    return std::move(*bytes);
}

/// The member names of a package through the system's unzip (Tool::unzip), folders left out, in
/// archive order.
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

/// The workbook as openpyxl reads it (Tool::openpyxl): {"sheets": [...], "cells": {sheet: {"A1": value}}}.
inline JSONValue openpyxlView(const std::string& path) {
    const auto result = ProcessTools::run("/usr/bin/python3", {fixture("read_back.py"), path},
                                          {.timeout = 120, .outputLimit = 64 << 20}, {});
    EXPECT_EQ(result.status, 0) << result.error;
    return JSONValue::parse(result.output);
}

} // namespace vantrel::testsupport
