// fuzz/SharedStringsXMLFuzz.cpp: shared-strings parts on any bytes. The workbook reader's streaming pass
// gives exactly the strings that the XPath selection over a document tree gives, and refuses exactly the
// parts that are not well-formed or declare a document type.
#include "VantrelCore/Integrations/XLSX.h"
#include "VantrelCore/Integrations/XLSXInternal.h"

#include "FuzzCheck.h"
#include "XPathSelection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(fuzz::bytes(data, size));
    std::vector<std::string> strings;
    bool refused = false;
    try {
        strings = xlsx_internal::scanSharedStrings(bytes, "part");
    } catch (const XLSX::XMLParseError&) {
        refused = true;
    }
    const fuzz::XPathSelection reference(bytes);
    fuzz::check(refused == !reference.readable(), "the streaming pass refuses what the tree reader refuses",
                reference.readable() ? "read" : "refused", refused ? "refused" : "read");
    if (!refused)
        fuzz::check(strings == reference.sharedStrings(),
                    "the streaming pass gives the XPath selection's strings",
                    fuzz::describe(reference.sharedStrings()), fuzz::describe(strings));
    return 0;
}
