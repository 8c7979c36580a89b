// Integrations/XLSXReader.cpp: package members, and a workbook's sheets, strings, date styles and cells.
#include "VantrelCore/Integrations/XLSX.h"
#include "VantrelCore/Integrations/XLSXInternal.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>
#include <cstring>
#include <map>
#include <memory>

namespace vantrel::XLSX {

using namespace xlsx_internal;

namespace {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct ParserDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct XPathContextDeleter {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

/// Parses a package part. Never loads external entities or DTDs, never touches the network and keeps
/// the parser's size limits. A part that declares a document type is refused: workbook parts never do,
/// and its entities could otherwise make a small part expand without bound when its text is read.
Document parseXML(const std::string& bytes, std::string_view member) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw XMLParseError("The workbook part '" + std::string(member) + "' is too large to read.");
    const std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
    if (!parser) throw std::bad_alloc();
    Document document(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                        nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document || !parser->wellFormed) throw XMLParseError(parseErrorText(parser.get(), member));
    if (document->intSubset || document->extSubset)
        throw XMLParseError("The workbook part '" + std::string(member) +
                            "' declares a document type, which workbook parts never do.");
    return document;
}

/// The nodes an XPath expression selects, in document order; an evaluation failure finds nothing.
std::vector<xmlNode*> select(xmlDoc* document, const char* expression) {
    const std::unique_ptr<xmlXPathContext, XPathContextDeleter> context(xmlXPathNewContext(document));
    if (!context) return {};
    const std::unique_ptr<xmlXPathObject, XPathObjectDeleter> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression), context.get()));
    if (!result || result->type != XPATH_NODESET || !result->nodesetval) return {};
    const xmlNodeSet* nodes = result->nodesetval;
    return std::vector<xmlNode*>(nodes->nodeTab, nodes->nodeTab + nodes->nodeNr);
}

/// Appends the XPath string value of a node: the text of every text and CDATA descendant in order.
void appendStringValue(std::string& out, const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        if (node->content) out += reinterpret_cast<const char*>(node->content);
        return;
    }
    const xmlNode* current = node->children;
    while (current) {
        if (current->type == XML_TEXT_NODE || current->type == XML_CDATA_SECTION_NODE) {
            if (current->content) out += reinterpret_cast<const char*>(current->content);
        } else if (current->type == XML_ELEMENT_NODE && current->children) {
            current = current->children;
            continue;
        }
        while (current && !current->next && current != node) {
            current = current->parent;
            if (current == node) current = nullptr;
        }
        if (current) current = current->next;
    }
}

/// The value of an attribute without a namespace, or nothing. Points into the tree when the value is a
/// single text node; `scratch` holds it otherwise.
std::optional<std::string_view> attribute(const xmlNode* node, const char* name, std::string& scratch) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (attr->ns || std::strcmp(reinterpret_cast<const char*>(attr->name), name) != 0) continue;
        const xmlNode* child = attr->children;
        if (!child) return std::string_view();
        if (!child->next && child->type == XML_TEXT_NODE && child->content)
            return std::string_view(reinterpret_cast<const char*>(child->content));
        scratch.clear();
        for (; child; child = child->next)
            appendStringValue(scratch, child);
        return std::string_view(scratch);
    }
    return std::nullopt;
}

/// The first attribute whose local name is `name`, whatever its prefix.
std::optional<std::string> anyPrefixAttribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (std::strcmp(reinterpret_cast<const char*>(attr->name), name) != 0) continue;
        std::string value;
        for (const xmlNode* child = attr->children; child; child = child->next)
            appendStringValue(value, child);
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> ownedAttribute(const xmlNode* node, const char* name) {
    std::string scratch;
    const auto value = attribute(node, name, scratch);
    if (!value) return std::nullopt;
    return std::string(*value);
}

/// A relationship target as a package path: "/x" gives "x", anything else is taken below "xl/".
std::string packagePath(std::string_view target) {
    if (!target.empty() && target.front() == '/') return std::string(target.substr(1));
    return "xl/" + std::string(target);
}

bool isCustomDateFormat(std::string_view formatCode, Pattern& sections) {
    const std::string plain = sections.removeAll(lowercased(formatCode));
    const auto has = [&](char c) { return plain.find(c) != std::string::npos; };
    return has('y') || has('d') || (has('m') && has('h'));
}

/// The value of one `c` element, by its type.
JSONValue cellValue(const CellXML& cell, const std::vector<std::string>& shared,
                    const std::set<std::int64_t>& dateStyles) {
    const std::string_view kind = cell.type ? *cell.type : std::string_view("n");
    if (kind == "inlineStr") return JSONValue(cell.inlineText);
    if (!cell.value) return JSONValue();
    const std::string_view text = *cell.value;
    if (kind == "s") {
        const auto index = decimalInteger(text);
        if (!index || *index < 0 || static_cast<std::uint64_t>(*index) >= shared.size()) return JSONValue();
        return JSONValue(shared[static_cast<std::size_t>(*index)]);
    }
    if (kind == "str" || kind == "e" || kind == "d") return JSONValue(text);
    if (kind == "b") return JSONValue(text == "1");
    const auto number = numberFromUntrimmedText(text);
    if (!number) return JSONValue();
    const std::int64_t style = cell.style ? decimalInteger(*cell.style).value_or(0) : 0;
    if (dateStyles.count(style)) {
        if (auto date = dateTextFromSerial(*number)) return JSONValue(std::move(*date));
    }
    return JSONValue(*number);
}

} // namespace

std::optional<std::string> entry(std::string_view archive, std::string_view member, std::stop_token stop) {
    if (member.empty() || member.front() == '-') return std::nullopt;
    try {
        ToolRun run = runTool(kUnzip, {"-p", archiveArgument(archive), literalMemberPattern(member)},
                              std::nullopt, kMaxUnpackedBytes, std::move(stop));
        if (run.exitStatus != 0 || run.output.size() > kMaxUnpackedBytes) return std::nullopt;
        return std::move(run.output);
    } catch (const StepFailure&) {
        // The tool could not start, ran past its time or its output passed the cap: no member.
        return std::nullopt;
    }
}

Workbook::Workbook(std::string path, std::stop_token stop)
    : m_path(std::move(path))
    , m_stop(std::move(stop)) {
    const auto workbookPart = entry(m_path, "xl/workbook.xml", m_stop);
    if (!workbookPart) throw StepFailure(kInvalidWorkbook);
    const auto relationshipsPart = entry(m_path, "xl/_rels/workbook.xml.rels", m_stop);
    if (!relationshipsPart) throw StepFailure(kInvalidWorkbook);

    std::map<std::string, std::string, std::less<>> relationships;
    {
        const Document document = parseXML(*relationshipsPart, "xl/_rels/workbook.xml.rels");
        for (const xmlNode* node : select(document.get(), "//*[local-name()='Relationship']")) {
            auto id = ownedAttribute(node, "Id");
            const auto target = ownedAttribute(node, "Target");
            if (!id || !target) continue;
            relationships.insert_or_assign(std::move(*id), packagePath(*target));
        }
    }
    {
        const Document document = parseXML(*workbookPart, "xl/workbook.xml");
        for (const xmlNode* node : select(document.get(), "//*[local-name()='sheet']")) {
            auto name = ownedAttribute(node, "name");
            const auto id = anyPrefixAttribute(node, "id");
            if (!name || !id) continue;
            const auto found = relationships.find(*id);
            if (found == relationships.end()) continue;
            m_sheets.push_back({std::move(*name), found->second});
        }
    }

    if (const auto strings = entry(m_path, "xl/sharedStrings.xml", m_stop)) {
        try {
            m_shared = scanSharedStrings(*strings, "xl/sharedStrings.xml");
        } catch (const XMLParseError&) {
            m_shared.clear(); // a broken string table only means no shared strings
        }
    }

    const auto styles = entry(m_path, "xl/styles.xml", m_stop);
    if (!styles) return;
    Document document;
    try {
        document = parseXML(*styles, "xl/styles.xml");
    } catch (const XMLParseError&) {
        return; // a broken styles part only means no date styles
    }
    std::set<std::int64_t> customDateFormats;
    Pattern sections(R"re(\[[^\]]*\]|"[^"]*")re");
    for (const xmlNode* node : select(document.get(), "//*[local-name()='numFmt']")) {
        const auto id = ownedAttribute(node, "numFmtId");
        const auto code = ownedAttribute(node, "formatCode");
        if (!id || !code) continue;
        const auto number = decimalInteger(*id);
        if (number && isCustomDateFormat(*code, sections)) customDateFormats.insert(*number);
    }
    std::int64_t index = 0;
    for (const xmlNode* node : select(document.get(), "//*[local-name()='cellXfs']/*[local-name()='xf']")) {
        const auto id = ownedAttribute(node, "numFmtId");
        const auto number = id ? decimalInteger(*id) : std::nullopt;
        if (number && ((*number >= 14 && *number <= 22) || (*number >= 45 && *number <= 47) ||
                       customDateFormats.count(*number)))
            m_dateStyles.insert(index);
        ++index;
    }
}

std::optional<Sheet> Workbook::sheet(std::string_view name) const {
    const SheetEntry* found = nullptr;
    for (const auto& candidate : m_sheets) {
        if (candidate.name == name) {
            found = &candidate;
            break;
        }
    }
    if (!found) {
        const std::string lowered = lowercased(name);
        for (const auto& candidate : m_sheets) {
            if (lowercased(candidate.name) == lowered) {
                found = &candidate;
                break;
            }
        }
    }
    if (!found) return std::nullopt;
    auto bytes = entry(m_path, found->target, m_stop);
    if (!bytes) return std::nullopt;
    std::vector<Cells::Entry> entries;
    entries.reserve(bytes->size() / 40); // a cell takes some 25 to 60 bytes of XML
    scanCells(*bytes, found->target, [&](const CellXML& cell) {
        if (!cell.reference) return;
        if (const auto ref = CellRef::parse(*cell.reference))
            entries.emplace_back(*ref, cellValue(cell, m_shared, m_dateStyles));
    });
    return Sheet{Cells::fromEntries(std::move(entries))};
}

} // namespace vantrel::XLSX
