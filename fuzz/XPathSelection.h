// fuzz/XPathSelection.h: the workbook reader's streaming selections made the plain way, with a document tree
// and XPath, to check the streaming pass against.
#pragma once

#include "VantrelCore/Integrations/XLSXInternal.h"

#include "FuzzCheck.h"
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace vantrel::fuzz {

/// One selected cell as plain values: reference, type, style, value text, inline text.
using ScannedCell = std::tuple<std::optional<std::string>, std::optional<std::string>,
                               std::optional<std::string>, std::optional<std::string>, std::string>;

/// The cells one per line, for the report of a failed check.
[[nodiscard]] inline std::string describe(const std::vector<ScannedCell>& cells) {
    const auto text = [](const std::optional<std::string>& value) {
        return value ? "\"" + *value + "\"" : "-";
    };
    std::string out;
    for (const auto& [reference, type, style, value, inlineText] : cells)
        out += "\n  r=" + text(reference) + " t=" + text(type) + " s=" + text(style) + " v=" + text(value) +
               " is=\"" + inlineText + "\"";
    return out;
}

/// The texts one per line, for the report of a failed check.
[[nodiscard]] inline std::string describe(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts)
        out += "\n  \"" + text + "\"";
    return out;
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
        check(context != nullptr, "an XPath context is made");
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

} // namespace vantrel::fuzz
