// Integrations/XLSXStreaming.cpp: one streaming pass over a worksheet or the string table, by local names.
//
// These two parts hold almost all of a workbook's bytes. A document tree of a million cells costs several
// times more to build and to free than the rest of a read together, so they are read with libxml2's
// streaming (SAX2) interface instead, selecting exactly the nodes of the XPath expressions
// "//*[local-name()='sheetData']/*[local-name()='row']/*[local-name()='c']" (cells) and
// "//*[local-name()='si']" (strings), in document order, with every name compared by its local part.
#include "VantrelCore/Integrations/XLSX.h"
#include "VantrelCore/Integrations/XLSXInternal.h"
#include "VantrelCore/Support/Text.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <memory>

namespace vantrel::xlsx_internal {

namespace {

enum class Name { other, sheetData, row, c, v, t, si };

Name nameOf(const xmlChar* localName) {
    const auto* name = reinterpret_cast<const char*>(localName);
    switch (name[0]) {
    case 'c':
        return name[1] == '\0' ? Name::c : Name::other;
    case 'v':
        return name[1] == '\0' ? Name::v : Name::other;
    case 't':
        return name[1] == '\0' ? Name::t : Name::other;
    case 'r':
        return std::strcmp(name, "row") == 0 ? Name::row : Name::other;
    case 's':
        if (std::strcmp(name, "si") == 0) return Name::si;
        return std::strcmp(name, "sheetData") == 0 ? Name::sheetData : Name::other;
    default:
        return Name::other;
    }
}

/// The callbacks of one pass; the parser hands every event here.
class Scan {
public:
    virtual ~Scan() = default;
    virtual void start(Name name, int attributeCount, const xmlChar** attributes) = 0;
    virtual void end() = 0;
    virtual void text(std::string_view chunk) = 0;
    bool refusedDocumentType = false;
};

struct ParserDeleter {
    void operator()(xmlParserCtxt* context) const {
        // Some malformed document types make the parser build a document of its own even under SAX
        // handlers; the context holds it but does not free it.
        if (context->myDoc != nullptr) xmlFreeDoc(context->myDoc);
        xmlFreeParserCtxt(context);
    }
};
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

/// A name with an undeclared prefix stays whole ("x:c") in the document tree, so it is none of ours.
bool hasUndeclaredPrefix(const xmlChar* prefix, const xmlChar* uri) {
    return prefix != nullptr && uri == nullptr;
}

void onStart(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int,
             const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    const Name name = hasUndeclaredPrefix(prefix, uri) ? Name::other : nameOf(localName);
    static_cast<Scan*>(parser->_private)->start(name, attributeCount, attributes);
}

void onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    static_cast<Scan*>(parser->_private)->end();
}

void onText(void* context, const xmlChar* chunk, int length) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    static_cast<Scan*>(parser->_private)
        ->text(std::string_view(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(length)));
}

/// Workbook parts never carry a document type; its entities could make a small part expand without
/// bound, so the parse stops at once.
void onDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxt*>(context);
    static_cast<Scan*>(parser->_private)->refusedDocumentType = true;
    xmlStopParser(parser);
}

/// The error of a part of no bytes at all, in the document parser's own words: the memory parser will
/// not even start on nothing, and would leave no error to report.
std::string emptyPartError(std::string_view member) {
    const std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
    if (!parser) throw std::bad_alloc();
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(xmlCtxtReadMemory(
        parser.get(), "", 0, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    assert(!document && "an empty part is never a document");
    return parseErrorText(parser.get(), member);
}

void run(const std::string& bytes, std::string_view member, Scan& scan) {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw XLSX::XMLParseError("The workbook part '" + std::string(member) + "' is too large to read.");
    if (bytes.empty()) throw XLSX::XMLParseError(emptyPartError(member));
    // With bytes to read, only a lack of memory leaves the parser without a context.
    const std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(
        xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
    if (!parser) throw std::bad_alloc();
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onText;
    handler.ignorableWhitespace = onText;
    handler.cdataBlock = onText;
    handler.internalSubset = onDocumentType;
    handler.externalSubset = onDocumentType;
    *parser->sax = handler;
    parser->_private = &scan;
    parser->userData = parser.get();
    xmlCtxtUseOptions(parser.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(parser.get());
    if (scan.refusedDocumentType)
        throw XLSX::XMLParseError("The workbook part '" + std::string(member) +
                                  "' declares a document type, which workbook parts never do.");
    if (!parser->wellFormed) throw XLSX::XMLParseError(parseErrorText(parser.get(), member));
}

/// An attribute without a namespace or prefix, from SAX2's (local name, prefix, URI, value, end)
/// quintuples.
std::optional<std::string_view> plainAttribute(int count, const xmlChar** attributes, const char* name) {
    for (int i = 0; i < count; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        if (attribute[1] != nullptr || attribute[2] != nullptr ||
            std::strcmp(reinterpret_cast<const char*>(attribute[0]), name) != 0)
            continue;
        return std::string_view(reinterpret_cast<const char*>(attribute[3]),
                                static_cast<std::size_t>(attribute[4] - attribute[3]));
    }
    return std::nullopt;
}

/// Texts of `t` elements below an element: each `t` receives the text of all its descendants, and the
/// texts join in the order the `t` elements start.
class TextJoin {
public:
    void clear() {
        m_texts.clear();
        m_open.clear();
    }
    void start(int depth) {
        m_texts.emplace_back();
        m_open.push_back({depth, m_texts.size() - 1});
    }
    void end(int depth) {
        if (!m_open.empty() && m_open.back().first == depth) m_open.pop_back();
    }
    void text(std::string_view chunk) {
        for (const auto& [depth, index] : m_open)
            m_texts[index].append(chunk);
    }
    [[nodiscard]] std::string joined() const {
        if (m_texts.size() == 1) return m_texts.front();
        std::string out;
        for (const std::string& text : m_texts)
            out += text;
        return out;
    }

private:
    std::vector<std::string> m_texts;
    std::vector<std::pair<int, std::size_t>> m_open; // (depth, index into m_texts)
};

class StringScan final : public Scan {
public:
    explicit StringScan(std::vector<std::string>& strings)
        : m_strings(strings) {}

    void start(Name name, int, const xmlChar**) override {
        ++m_depth;
        for (Item& item : m_items)
            if (name == Name::t) item.texts.start(m_depth);
        if (name == Name::si) {
            m_items.push_back({m_depth, m_strings.size(), {}});
            m_strings.emplace_back();
        }
    }
    void end() override {
        if (!m_items.empty() && m_items.back().depth == m_depth) {
            m_strings[m_items.back().slot] = m_items.back().texts.joined();
            m_items.pop_back();
        }
        for (Item& item : m_items)
            item.texts.end(m_depth);
        --m_depth;
    }
    void text(std::string_view chunk) override {
        for (Item& item : m_items)
            item.texts.text(chunk);
    }

private:
    struct Item {
        int depth;
        std::size_t slot;
        TextJoin texts;
    };
    std::vector<std::string>& m_strings;
    std::vector<Item> m_items; // open `si` elements, innermost last
    int m_depth = 0;
};

class CellScan final : public Scan {
public:
    explicit CellScan(const std::function<void(const CellXML&)>& onCell)
        : m_onCell(onCell) {}

    void start(Name name, int attributeCount, const xmlChar** attributes) override {
        ++m_depth;
        for (std::size_t i = 0; i < m_open; ++i) {
            Cell& cell = m_cells[i];
            if (cell.isInline && name == Name::t) cell.texts.start(m_depth);
            if (name == Name::v && m_depth == cell.depth + 1 && cell.valueDepth == 0 && !cell.hasValue) {
                cell.valueDepth = m_depth;
                cell.value.clear();
            }
        }
        const std::size_t size = m_names.size();
        if (name == Name::c && size >= 2 && m_names[size - 1] == Name::row &&
            m_names[size - 2] == Name::sheetData) {
            // Cell records are reused, so a million cells allocate nothing here.
            if (m_open == m_cells.size()) m_cells.emplace_back();
            Cell& cell = m_cells[m_open++];
            cell.sequence = m_sequence++;
            cell.depth = m_depth;
            cell.valueDepth = 0;
            cell.hasValue = false;
            const auto store = [&](const char* key, std::string& into) {
                const auto value = plainAttribute(attributeCount, attributes, key);
                if (value) into.assign(*value);
                // Without entity substitution the parser hands on each "&" that a reference wrote as
                // "&#38;", which the document tree undoes; other references would need a document
                // type, which is refused.
                if (value && value->find('&') != std::string_view::npos)
                    into = replacingAll(into, "&#38;", "&");
                return value.has_value();
            };
            cell.hasReference = store("r", cell.reference);
            cell.hasType = store("t", cell.type);
            cell.hasStyle = store("s", cell.style);
            cell.isInline = cell.hasType && cell.type == "inlineStr";
            if (cell.isInline) cell.texts.clear();
        }
        m_names.push_back(name);
    }

    void end() override {
        m_names.pop_back();
        for (std::size_t i = 0; i < m_open; ++i) {
            Cell& cell = m_cells[i];
            if (cell.valueDepth == m_depth) {
                cell.valueDepth = 0;
                cell.hasValue = true;
            }
            if (cell.isInline) cell.texts.end(m_depth);
        }
        if (m_open > 0 && m_cells[m_open - 1].depth == m_depth) {
            const Cell& cell = m_cells[m_open - 1];
            if (m_open == 1 && m_pending.empty()) {
                CellXML xml;
                if (cell.hasReference) xml.reference = cell.reference;
                if (cell.hasType) xml.type = cell.type;
                if (cell.hasStyle) xml.style = cell.style;
                if (cell.hasValue) xml.value = cell.value;
                std::string inlineText;
                if (cell.isInline) {
                    inlineText = cell.texts.joined();
                    xml.inlineText = inlineText;
                }
                m_onCell(xml);
            } else {
                // A cell nested inside another selected cell ends first but comes later in document
                // order, where a repeated reference must win: hold the nest and report it in start order.
                m_pending.push_back(Owned::of(cell));
                if (m_open == 1) reportPending();
            }
            --m_open;
        }
        --m_depth;
    }

    void text(std::string_view chunk) override {
        for (std::size_t i = 0; i < m_open; ++i) {
            Cell& cell = m_cells[i];
            if (cell.valueDepth != 0) cell.value.append(chunk);
            if (cell.isInline) cell.texts.text(chunk);
        }
    }

private:
    struct Cell {
        std::size_t sequence = 0; // position in document order among the selected cells
        int depth = 0;
        int valueDepth = 0; // depth of the first `v` child while it is open
        bool isInline = false;
        bool hasReference = false, hasType = false, hasStyle = false, hasValue = false;
        std::string reference, type, style, value;
        TextJoin texts;
    };
    /// A finished cell kept until the cells around it finish.
    struct Owned {
        std::size_t sequence = 0;
        std::optional<std::string> reference, type, style, value;
        std::string inlineText;
        static Owned of(const Cell& cell) {
            Owned owned;
            owned.sequence = cell.sequence;
            if (cell.hasReference) owned.reference = cell.reference;
            if (cell.hasType) owned.type = cell.type;
            if (cell.hasStyle) owned.style = cell.style;
            if (cell.hasValue) owned.value = cell.value;
            if (cell.isInline) owned.inlineText = cell.texts.joined();
            return owned;
        }
    };

    void reportPending() {
        std::sort(m_pending.begin(), m_pending.end(),
                  [](const Owned& a, const Owned& b) { return a.sequence < b.sequence; });
        for (const Owned& owned : m_pending) {
            CellXML xml;
            xml.reference = owned.reference;
            xml.type = owned.type;
            xml.style = owned.style;
            xml.value = owned.value;
            xml.inlineText = owned.inlineText;
            m_onCell(xml);
        }
        m_pending.clear();
    }

    const std::function<void(const CellXML&)>& m_onCell;
    std::vector<Owned> m_pending; // finished nested cells, reported when the outermost cell ends
    std::size_t m_sequence = 0;
    std::vector<Name> m_names; // local names of the open elements
    std::vector<Cell>
        m_cells;            // records of the open selected cells (nested only in contrived parts) and spares
    std::size_t m_open = 0; // how many of m_cells are open, innermost last
    int m_depth = 0;
};

} // namespace

std::string parseErrorText(xmlParserCtxt* parser, std::string_view member) {
    std::string reason = "unknown error";
    int line = 0;
    if (const xmlError* error = xmlCtxtGetLastError(parser); error && error->message) {
        reason = error->message;
        line = error->line;
    }
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' '))
        reason.pop_back();
    return "The workbook part '" + std::string(member) + "' is not well-formed XML (line " +
           std::to_string(line) + "): " + reason + ".";
}

std::vector<std::string> scanSharedStrings(const std::string& bytes, std::string_view member) {
    std::vector<std::string> strings;
    StringScan scan(strings);
    run(bytes, member, scan);
    return strings;
}

void scanCells(const std::string& bytes, std::string_view member,
               const std::function<void(const CellXML&)>& onCell) {
    CellScan scan(onCell);
    run(bytes, member, scan);
}

} // namespace vantrel::xlsx_internal
