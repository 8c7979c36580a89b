// fuzz/WebDriverReplyFuzz.cpp: the browser driver's HTTP replies as the session reads them. A reply is
// either a value or a failure carrying the driver's one-line message whole, its control characters
// (a NUL among them) as spaces (the status where that line shows nothing, so that a failure always
// says something); nothing else escapes the reader,
// the value writes and reads back unchanged, and the element references read from it, written as the
// driver writes them, read back as the same references.
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/WebDriver/WebDriverSession.h"

#include "FuzzCheck.h"

#include <algorithm>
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

// A byte no reader of a one-line message may meet: the C0 controls but the tab, and DEL.
bool isControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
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
        const std::string& message = failure.message();
        fuzz::check(status > 399, "only an error status fails", "", message);
        fuzz::check(isValidUTF8(message), "the failure's message is valid UTF-8", "", message);
        fuzz::check(std::none_of(message.begin(), message.end(), isControl),
                    "the failure's message is one line with no control character (no NUL)", "", message);
        fuzz::check(!isBlank(message), "a failure always says something", std::string(body), message);
        std::optional<std::string> line = driverMessage(body);
        if (line) line->resize(std::min(line->size(), line->find('\n')));
        std::string words = line.value_or("");
        std::erase_if(words, isControl);
        if (!isBlank(words)) {
            // Whole, not cut short at a NUL: each of the line's characters in its place, a control
            // character as a space.
            bool same = message.size() == line->size();
            for (std::size_t at = 0; same && at < message.size(); ++at)
                same = message[at] == (*line)[at] || (isControl((*line)[at]) && message[at] == ' ');
            fuzz::check(same, "the failure's message is the driver's first line", *line, message);
        } else {
            fuzz::check(message == "WebDriver error " + std::to_string(status),
                        "where the driver says nothing the failure names the status", "", message);
        }
    } catch (const std::exception& error) {
        fuzz::check(false, "a reply fails only as a step failure", "", error.what());
    }
    return 0;
}
