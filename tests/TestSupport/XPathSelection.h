// tests/TestSupport/XPathSelection.h: the workbook reader's streaming selections made the plain way, with a
// document tree and XPath, to check the streaming pass against (the tests and the fuzz targets).
#pragma once

#include "VantrelCore/Integrations/XLSXInternal.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace vantrel::testsupport {

/// One selected cell as plain values: reference, type, style, value text, inline text.
using ScannedCell = std::tuple<std::optional<std::string>, std::optional<std::string>,
                               std::optional<std::string>, std::optional<std::string>, std::string>;

/// The cells the reader's streaming pass selects in a worksheet part; throws as the pass does.
[[nodiscard]] inline std::vector<ScannedCell> streamedCells(const std::string& bytes) {
    const auto owned = [](std::optional<std::string_view> view) -> std::optional<std::string> {
        if (!view) return std::nullopt;
        return std::string(*view);
    };
    std::vector<ScannedCell> cells;
    xlsx_internal::scanCells(bytes, "part", [&](const xlsx_internal::CellXML& cell) {
        cells.emplace_back(owned(cell.reference), owned(cell.type), owned(cell.style), owned(cell.value),
                           std::string(cell.inlineText));
    });
    return cells;
}

/// A part read into a tree, and the selections of the worksheet and shared-strings readers over it.
class XPathSelection {
public:
    explicit XPathSelection(const std::string& bytes)
        : m_document(bytes.size() > INT_MAX
                         ? nullptr
                         : xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING)) {}

    /// False when the part is not well-formed, or declares a document type: the readers refuse both.
    [[nodiscard]] bool readable() const { return m_document && !m_document->intSubset; }

    /// Every `c` of a `row` of a `sheetData`, in document order.
    [[nodiscard]] std::vector<ScannedCell> cells() const {
        std::vector<ScannedCell> cells;
        for (xmlNode* c :
             select(nullptr, "//*[local-name()='sheetData']/*[local-name()='row']/*[local-name()='c']")) {
            const auto type = attribute(c, "t");
            std::optional<std::string> value;
            if (const auto v = select(c, "./*[local-name()='v']"); !v.empty()) value = content(v.front());
            std::string inlineText;
            if (type == "inlineStr")
                for (xmlNode* t : select(c, ".//*[local-name()='t']"))
                    inlineText += content(t);
            cells.emplace_back(attribute(c, "r"), type, attribute(c, "s"), value, inlineText);
        }
        return cells;
    }

    /// The joined `t` texts of every `si`, in document order.
    [[nodiscard]] std::vector<std::string> sharedStrings() const {
        std::vector<std::string> strings;
        for (xmlNode* si : select(nullptr, "//*[local-name()='si']")) {
            std::string text;
            for (xmlNode* t : select(si, ".//*[local-name()='t']"))
                text += content(t);
            strings.push_back(text);
        }
        return strings;
    }

private:
    struct DocumentDeleter {
        void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
    };
    struct ContextDeleter {
        void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
    };
    struct ObjectDeleter {
        void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
    };

    [[nodiscard]] std::vector<xmlNode*> select(xmlNode* from, const char* expression) const {
        const std::unique_ptr<xmlXPathContext, ContextDeleter> context(xmlXPathNewContext(m_document.get()));
        if (context == nullptr) throw std::bad_alloc();
        if (from) context->node = from;
        const std::unique_ptr<xmlXPathObject, ObjectDeleter> result(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context.get()));
        if (!result || !result->nodesetval) return {};
        return {result->nodesetval->nodeTab, result->nodesetval->nodeTab + result->nodesetval->nodeNr};
    }
    static std::string content(xmlNode* node) {
        xmlChar* text = xmlNodeGetContent(node);
        std::string out = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        return out;
    }
    static std::optional<std::string> attribute(xmlNode* node, const char* name) {
        xmlAttr* attr = xmlHasNsProp(node, reinterpret_cast<const xmlChar*>(name), nullptr);
        if (!attr) return std::nullopt;
        return content(reinterpret_cast<xmlNode*>(attr));
    }

    std::unique_ptr<xmlDoc, DocumentDeleter> m_document;
};

} // namespace vantrel::testsupport
