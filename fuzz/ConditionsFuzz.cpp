// fuzz/ConditionsFuzz.cpp: the condition operators and the loop condition. Input: left text, NUL, right
// text, NUL, an operator name, NUL, a loop condition. The operators keep their logical relations to each
// other, and a loop condition that quotes a text as a JSON literal compares with exactly that text.
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Runner/Conditions.h"
#include "VantrelCore/Runner/RunVariables.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

constexpr std::string_view kNotNumeric = "A numeric comparison needs finite numbers.";

// The outcome of one comparison: its answer, or nothing when it failed with the numeric message.
std::optional<bool> compared(std::string_view left, std::string_view op, std::string_view right) {
    try {
        return compare(left, op, right);
    } catch (const StepFailure& failure) {
        fuzz::check(failure.message() == kNotNumeric, "a known operator fails only on numbers", op,
                    failure.message());
        return std::nullopt;
    }
}

void checkTextOperators(const std::string& left, const std::string& right) {
    const bool equal = *compared(left, "equals", right);
    fuzz::check(*compared(left, "==", right) == equal, "== is equals", left, right);
    fuzz::check(*compared(right, "equals", left) == equal, "equals is symmetric", left, right);
    fuzz::check(*compared(left, "not_equals", right) == !equal, "not_equals negates equals", left, right);
    fuzz::check(*compared(left, "!=", right) == !equal, "!= negates equals", left, right);
    fuzz::check(*compared(left, "is_empty", right) == left.empty(), "is_empty", left);
    fuzz::check(*compared(left, "is_not_empty", right) == !left.empty(), "is_not_empty", left);

    const bool contains = *compared(left, "contains", right);
    const bool starts = *compared(left, "starts_with", right);
    const bool ends = *compared(left, "ends_with", right);
    if (right.empty()) {
        fuzz::check(!contains, "nothing contains the empty text", left);
        return;
    }
    fuzz::check(!equal || (starts && ends), "an equal text starts and ends the text", left, right);
    fuzz::check(!(starts || ends) || contains, "a text that starts or ends the text is in it", left, right);
    fuzz::check(!contains || nfc(left).size() >= nfc(right).size(), "a contained text is no longer", left,
                right);
}

void checkNumericOperators(const std::string& left, const std::string& right) {
    const std::optional<bool> greater = compared(left, ">", right);
    const std::optional<bool> less = compared(left, "<", right);
    const std::optional<bool> atLeast = compared(left, ">=", right);
    const std::optional<bool> atMost = compared(left, "<=", right);
    fuzz::check(greater.has_value() == less.has_value() && less.has_value() == atLeast.has_value() &&
                    atLeast.has_value() == atMost.has_value(),
                "the numeric operators accept the same texts", left, right);
    if (!greater) return;
    fuzz::check(compared(left, "greater_than", right) == greater, "greater_than is >", left, right);
    fuzz::check(compared(left, "less_than", right) == less, "less_than is <", left, right);
    fuzz::check(*greater == !*atMost && *less == !*atLeast, "> and <= (< and >=) are opposites", left, right);
    fuzz::check(!(*greater && *less), "no number is both above and below another", left, right);
    fuzz::check(compared(right, "<", left) == greater, "swapping the sides turns > into <", left, right);
}

// The right text as a JSON string literal that a one-line condition can hold: the characters that end
// a line for the condition's pattern are escaped too.
std::string literal(const std::string& text) {
    std::string out = JSONValue(text).jsonText();
    out = replacingAll(out, "\u0085", "\\u0085");
    out = replacingAll(out, "\u2028", "\\u2028");
    return replacingAll(out, "\u2029", "\\u2029");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts;
    for (std::string_view piece : fuzz::pieces(fuzz::bytes(data, size)))
        texts.push_back(decodeUTF8Lossy(piece));
    texts.resize(std::max<std::size_t>(texts.size(), 4));
    const std::string& left = texts[0];
    const std::string& right = texts[1];

    checkTextOperators(left, right);
    checkNumericOperators(left, right);

    static constexpr std::array<std::string_view, 15> kOperators = {
        "equals",      "==",        "not_equals", "!=",           "contains",
        "starts_with", "ends_with", "is_empty",   "is_not_empty", "greater_than",
        ">",           "less_than", "<",          ">=",           "<="};
    const std::string& op = texts[2];
    if (std::find(kOperators.begin(), kOperators.end(), op) == kOperators.end()) {
        try {
            (void)compare(left, op, right);
            fuzz::check(false, "an unknown operator fails", op);
        } catch (const StepFailure& failure) {
            fuzz::check(failure.message() == "Unknown condition operator '" + op + "'.",
                        "an unknown operator fails so", op, failure.message());
        }
    }

    RunVariables variables({{"left", left}, {"count", "3"}, {"status", "ready"}});
    try {
        (void)whileCondition(texts[3], variables);
    } catch (const StepFailure&) {
        // Malformed conditions, missing variables and failed comparisons are the user's to fix.
    }
    const std::string quoted = literal(right);
    if (variables.resolve(quoted) == quoted) {
        for (const std::string_view op : {"==", "!="}) {
            const std::string condition = "left " + std::string(op) + " " + quoted;
            try {
                fuzz::check(whileCondition(condition, variables) == compare(left, op, right),
                            "a quoted right side compares as that text", condition);
            } catch (const StepFailure& failure) {
                fuzz::check(false, "a condition with a quoted right side reads", condition,
                            failure.message());
            }
        }
    }
    return 0;
}
