// tests/Document/ExpectGroupError.h: asserting the exact message of a visual-group failure.
#pragma once

#include "VantrelCore/Document/VisualGroups.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel::testsupport {

/// Runs the action and expects it to throw VisualGroupError with exactly `message`.
template <typename Action> void expectGroupError(const Action& action, const std::string& message) {
    try {
        action();
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const VisualGroupError& error) {
        EXPECT_EQ(error.message(), message);
    }
}

} // namespace vantrel::testsupport
