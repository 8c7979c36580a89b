// fuzz/MailMessageFuzz.cpp: fetched mail messages on any bytes. What the reader shows stays within a bound
// of the message's size, and a message built from the parts it read reads back as those parts.
#include "VantrelCore/Integrations/MailMessage.h"
#include "VantrelCore/Support/Text.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vantrel;

namespace {

// Text a header carries through building and reading unchanged: the builder writes it as it is (From
// always, Subject when it is ASCII), and the reader trims header values and decodes "=?...?=" words.
bool keptAsHeader(const std::string& text) {
    return text.find_first_of("\r\n") == std::string::npos && trimWhitespace(text) == text &&
           trimSpaces(text) == text && text.find("=?") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::bytes(data, size);
    const MailMessage::Parsed parsed = MailMessage::parse(bytes);
    // Decoding never makes more than four bytes of UTF-8 from one byte of the message (three for a
    // replacement character, four for a byte of a compressing charset such as SCSU).
    const std::size_t bound = 4 * size + 64;
    for (const std::string* part : {&parsed.subject, &parsed.from, &parsed.text, &parsed.html}) {
        fuzz::check(part->size() <= bound, "what the reader shows is bounded by the message's size");
        fuzz::check(isValidUTF8(*part), "what the reader shows is valid UTF-8", *part);
    }
    if (parsed.date) fuzz::check(parsed.date->ends_with("+00:00"), "dates are shown in UTC", *parsed.date);

    // Built as the send step builds it, the read text and subject going back out and a copy of the
    // whole message attached.
    const std::string from = keptAsHeader(parsed.from) ? parsed.from : "sender@example.com";
    const std::string built = MailMessage::build(from, {MailMessage::address(from)}, parsed.subject,
                                                 parsed.text, {{parsed.subject, std::string(bytes)}});
    const MailMessage::Parsed again = MailMessage::parse(built);
    fuzz::check(again.text == parsed.text, "a built message's text reads back", parsed.text, again.text);
    fuzz::check(again.html.empty(), "a built message has no HTML part", "", again.html);
    fuzz::check(again.from == from, "a built message's sender reads back", from, again.from);
    fuzz::check(again.date.has_value(), "a built message's date reads back", built);
    const bool subjectKept = !isASCII(parsed.subject) ||
                             parsed.subject.find_first_of("\r\n") != std::string::npos ||
                             keptAsHeader(parsed.subject);
    if (subjectKept)
        fuzz::check(again.subject == parsed.subject, "a built message's subject reads back", parsed.subject,
                    again.subject);
    return 0;
}
