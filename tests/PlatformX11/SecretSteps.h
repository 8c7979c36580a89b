// tests/PlatformX11/SecretSteps.h: what a recording may keep of the keys typed into a password field:
// nothing, wherever in a step it could be, and no text in the clear but the plain field's.
#pragma once

#include "TestSupport/StepText.h"
#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include "XdoTool.h"
#include <gtest/gtest.h>

#include <QStringList>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::testsupport {

/// The user's keys and clicks, each command waited for.
inline void user(const QStringList& arguments) {
    ASSERT_TRUE(xdotool(arguments)) << arguments.join(' ').toStdString();
}

/// Checks, going on after a failure, that the text holds no piece of the secret: no two of its characters
/// in a row.
inline void expectNoPieceOf(std::string_view text, std::string_view secret) {
    for (std::size_t start = 0; start + 2 <= secret.size(); ++start) {
        const std::string_view piece = secret.substr(start, 2);
        EXPECT_EQ(text.find(piece), std::string_view::npos) << piece << " in " << text;
    }
}

/// Checks, going on after a failure, that no step holds a piece of the secret: no two of its characters
/// in a row anywhere in a step (its text, its name, any property), and no character of it in a step's
/// typed text; and that each step typed securely is named so and disabled. Whether there is one.
inline bool expectSecretKeptOut(const std::vector<Activity>& steps, std::string_view secret) {
    const auto texts = stepTexts(steps);
    bool secure = false;
    for (std::size_t at = 0; at < steps.size(); ++at) {
        const Activity& step = steps[at];
        expectNoPieceOf(texts[at], secret);
        if (const JSONValue* text = step.property("text"); text != nullptr && text->asString() != nullptr) {
            EXPECT_EQ(text->asString()->find_first_of(secret), std::string::npos) << texts[at];
        }
        if (step.property("sensitive") != nullptr) {
            secure = true;
            EXPECT_EQ(step.name(), "Type securely (excluded, text not recorded)") << texts[at];
            EXPECT_FALSE(step.enabled()) << texts[at];
        }
    }
    return secure;
}

/// Checks, going on after a failure, that the text of every enabled step is a piece of what the plain
/// field holds in the end: a key whose field is in doubt loses its text, but never puts it where it did
/// not go.
inline void expectClearTextWithin(const std::vector<Activity>& steps, std::string_view plain) {
    for (const Activity& step : steps) {
        const JSONValue* text = step.property("text");
        if (text == nullptr || !step.enabled()) continue;
        const std::string* typed = text->asString();
        EXPECT_NE(typed, nullptr) << "a text that is no string: " << stepText(step);
        if (typed != nullptr) {
            EXPECT_NE(plain.find(*typed), std::string_view::npos) << stepText(step);
        }
    }
}

} // namespace vantrel::testsupport
