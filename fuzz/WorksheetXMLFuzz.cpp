// fuzz/WorksheetXMLFuzz.cpp: worksheet parts on any bytes. The workbook reader's streaming pass selects
// exactly the cells, with exactly the values, that the XPath selection over a document tree does, and
// refuses exactly the parts that are not well-formed or declare a document type.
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
    std::vector<fuzz::ScannedCell> cells;
    bool refused = false;
    try {
        cells = fuzz::streamedCells(bytes);
    } catch (const XLSX::XMLParseError&) {
        refused = true;
    }
    const fuzz::XPathSelection reference(bytes);
    fuzz::check(refused == !reference.readable(), "the streaming pass refuses what the tree reader refuses",
                reference.readable() ? "read" : "refused", refused ? "refused" : "read");
    if (!refused)
        fuzz::check(cells == reference.cells(), "the streaming pass selects the XPath selection",
                    fuzz::describe(reference.cells()), fuzz::describe(cells));
    return 0;
}
