// fuzz/JSONValueFuzz.cpp: the JSON reader on any bytes; what it reads must write and read back unchanged.
#include "VantrelCore/Document/JSONValue.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JSONValue value;
    try {
        value = JSONValue::parse(fuzz::bytes(data, size));
    } catch (const JSONParseError&) {
        return 0;
    }

    // Nothing the reader accepts is beyond the writer: no non-finite number, no nesting it refuses.
    std::string compact;
    std::string pretty;
    try {
        compact = value.encoded();
        pretty = value.encoded(true);
    } catch (const JSONEncodeError& error) {
        fuzz::check(false, "a value read from JSON encodes", "", error.what());
    }
    fuzz::check(value.jsonText() == compact, "jsonText is the compact encoding", compact, value.jsonText());

    JSONValue again;
    try {
        again = JSONValue::parse(compact);
    } catch (const JSONParseError& error) {
        fuzz::check(false, "compact text reads back", compact, error.what());
    }
    fuzz::check(again == value, "compact text reads back as the same value", compact, again.jsonText());
    fuzz::check(again.hash() == value.hash(), "equal values hash alike", compact);
    fuzz::check(again.encoded() == compact, "the compact text is a fixed point", compact, again.encoded());

    try {
        fuzz::check(JSONValue::parse(pretty) == value, "pretty text reads back as the same value", pretty);
    } catch (const JSONParseError& error) {
        fuzz::check(false, "pretty text reads back", pretty, error.what());
    }
    return 0;
}
