// tests/TestSupport/StepText.h: steps as comparable text: recorded steps without their random ids, and
// lists of steps by their ids.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include <string>
#include <vector>

namespace vantrel::testsupport {

/// "type | name | properties as JSON", and " | disabled" for a disabled step.
inline std::string stepText(const Activity& step) {
    return step.type() + " | " + step.name() + " | " + JSONValue(step.properties()).encoded() +
           (step.enabled() ? "" : " | disabled");
}

inline std::vector<std::string> stepTexts(const std::vector<Activity>& steps) {
    std::vector<std::string> texts;
    for (const Activity& step : steps)
        texts.push_back(stepText(step));
    return texts;
}

/// The steps' ids, in order.
inline std::vector<std::string> stepIds(const std::vector<Activity>& steps) {
    std::vector<std::string> ids;
    for (const Activity& step : steps)
        ids.push_back(step.id());
    return ids;
}

} // namespace vantrel::testsupport
