// fuzz/WebDriverReplyFuzz.cpp: the browser driver's HTTP replies as the session reads them. A reply is
// either a value or a failure carrying the driver's one-line message (the status where that line is
// blank, so that a failure always says something); nothing else escapes the reader,
// the value writes and reads back unchanged, and the element references read from it, written as the
// driver writes them, read back as the same references.
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

// The reply's "value"."message" as the failure must start with it, when the reply holds one.
std::optional<std::string> driverMessage(std::string_view body) {
    try {
        const JSONValue reply = JSONValue::parse(decodeUTF8Lossy(body));
        if (const JSONValue* value = reply["value"]) {
            if (const JSONValue* message = (*value)["message"]) return message->stringValue();
        }
    } catch (const JSONParseError&) {
    }
    return std::nullopt;
}

void checkValue(const JSONValue& value) {
    std::string compact;
    try {
        compact = value.encoded();
    } catch (const JSONEncodeError& error) {
        fuzz::check(false, "a reply's value encodes", "", error.what());
    }
    JSONValue again;
    try {
        again = JSONValue::parse(compact);
    } catch (const JSONParseError& error) {
        fuzz::check(false, "a reply's value reads back", compact, error.what());
    }
    fuzz::check(again == value, "a reply's value reads back as itself", compact, again.jsonText());
    fuzz::check(isValidUTF8(WorkflowRunner::plainText(value)), "a property's text is valid UTF-8", compact);

    const std::vector<WebDriverSession::Element> found = WebDriverSession::elements(value);
    JSONValue::Array written;
    for (const WebDriverSession::Element& element : found) {
        fuzz::check(isValidUTF8(element.id), "an element id is valid UTF-8", element.id);
        written.emplace_back(JSONObject{{std::string(WebDriverSession::kElementKey), element.id}});
    }
    fuzz::check(WebDriverSession::elements(JSONValue(written)) == found,
                "element references written back read back as the same elements", compact);
}

} // namespace

// The first two bytes are the HTTP status (100 to 599), the rest the reply's body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int status = 100 + ((data[0] << 8) | data[1]) % 500;
    const std::string_view body = fuzz::bytes(data + 2, size - 2);

    try {
        const JSONValue value = WebDriverSession::readReply(status, body);
        fuzz::check(status < 400, "an error status fails");
        JSONValue parsed;
        try {
            parsed = JSONValue::parse(decodeUTF8Lossy(body));
        } catch (const JSONParseError&) {
        }
        fuzz::check(value == parsed, "a reply reads as its JSON, or null", std::string(body),
                    value.jsonText());
        checkValue(value);
        if (const JSONValue* member = value["value"]) checkValue(*member);
    } catch (const StepFailure& failure) {
        const std::string message = failure.message();
        fuzz::check(status > 399, "only an error status fails", "", message);
        fuzz::check(isValidUTF8(message), "the failure's message is valid UTF-8", "", message);
        fuzz::check(message.find('\n') == std::string::npos, "the failure's message is one line", "",
                    message);
        fuzz::check(message.find_first_not_of(" \t\r\f\v") != std::string::npos,
                    "a failure always says something", std::string(body), message);
        const std::optional<std::string> expected = driverMessage(body);
        const bool driverSaysSomething =
            expected &&
            expected->substr(0, expected->find('\n')).find_first_not_of(" \t\r\f\v") != std::string::npos;
        if (driverSaysSomething) {
            fuzz::check(expected->starts_with(message), "the failure's message is the driver's first line",
                        *expected, message);
        } else {
            fuzz::check(message == "WebDriver error " + std::to_string(status),
                        "where the driver says nothing the failure names the status", "", message);
        }
    } catch (const std::exception& error) {
        fuzz::check(false, "a reply fails only as a step failure", "", error.what());
    }
    return 0;
}
