// DataActivities/XMLQuery.cpp: XPath through libxml2 and the XQuery fallback through Saxon-HE, for
// parse_data.
#include "VantrelCore/DataActivities/XMLQuery.h"

#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/TemporaryFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel {

namespace {

constexpr const char* kInvalidQueryMessage = "The XPath query is not valid.";
// Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE: no DTD or external entity is fetched,
// entity references stay references, and libxml2's size and depth limits stay on.
// The source is a run variable's text, UTF-8 whatever its declaration names: XML_PARSE_IGNORE_ENC keeps
// an encoding="ISO-8859-1" from turning every non-ASCII letter into two.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
// Bytes of XQuery results read from Saxon.
constexpr std::size_t kXQueryOutputLimit = 16 * 1024 * 1024;
constexpr double kXQueryTimeoutSeconds = 60;

struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;
struct ParserContextFree {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct XPathContextFree {
    void operator()(xmlXPathContext* context) const { xmlXPathFreeContext(context); }
};
struct XPathObjectFree {
    void operator()(xmlXPathObject* object) const { xmlXPathFreeObject(object); }
};
struct XMLCharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};
using XMLText = std::unique_ptr<xmlChar, XMLCharFree>;
struct BufferFree {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

void ignoreStructuredError(void*, xmlErrorPtr) {}
void ignoreGenericError(void*, const char*, ...) {}

// Some XPath evaluation errors go to libxml2's generic handler (standard error by default); a query
// that fails is an answer here, not something to print. The handler is per thread in libxml2.
class QuietGenericErrors {
public:
    QuietGenericErrors()
        : m_handler(xmlGenericError)
        , m_context(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, &ignoreGenericError);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(m_context, m_handler); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

private:
    xmlGenericErrorFunc m_handler;
    void* m_context;
};

void initialiseLibXML() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

std::string text(const xmlChar* characters) {
    return characters == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(characters));
}

Document parseDocument(std::string_view source) {
    if (source.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    std::unique_ptr<xmlParserCtxt, ParserContextFree> context(xmlNewParserCtxt());
    if (!context) return nullptr;
    Document document(xmlCtxtReadMemory(context.get(), source.data(), static_cast<int>(source.size()),
                                        nullptr, "UTF-8", kParseOptions));
    if (!document || !context->wellFormed) return nullptr;
    return document;
}

std::string dumpDocument(xmlDoc* document) {
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(document, &bytes, &size, "UTF-8");
    XMLText owned(bytes);
    std::string out =
        bytes == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(bytes), size);
    if (out.ends_with('\n')) out.pop_back();
    return out;
}

std::string dumpNode(xmlDoc* document, xmlNode* node) {
    std::unique_ptr<xmlBuffer, BufferFree> buffer(xmlBufferCreate());
    if (!buffer) return {};
    xmlNodeDump(buffer.get(), document, node, 0, 0);
    return text(xmlBufferContent(buffer.get()));
}

// XPath: the string value of each selected node; nothing when the expression does not compile or does
// not select nodes (a number or a text result is left to XQuery).
std::optional<std::string> evaluateXPath(xmlDoc* document, std::string_view query) {
    if (query.find('\0') != std::string_view::npos) return std::nullopt;
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(document));
    if (!context) return std::nullopt;
    context->error = &ignoreStructuredError;
    const QuietGenericErrors quiet;
    const std::string expression(query);
    std::unique_ptr<xmlXPathObject, XPathObjectFree> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.c_str()), context.get()));
    if (!result || result->type != XPATH_NODESET) return std::nullopt;
    JSONValue::Array values;
    if (const xmlNodeSet* nodes = result->nodesetval) {
        values.reserve(static_cast<std::size_t>(nodes->nodeNr));
        for (int i = 0; i < nodes->nodeNr; ++i) {
            XMLText value(xmlXPathCastNodeToString(nodes->nodeTab[i]));
            values.emplace_back(text(value.get()));
        }
    }
    return JSONValue(std::move(values)).jsonText();
}

// Replaces every entity reference by the text it stands for, so the copy needs no DTD. An entity
// that was never loaded (an external one) stands for nothing.
void expandEntityReferences(xmlNode* node) {
    for (xmlNode* child = node->children; child != nullptr;) {
        xmlNode* next = child->next;
        if (child->type == XML_ENTITY_REF_NODE) {
            XMLText content(xmlNodeGetContent(child));
            xmlNode* replacement = xmlNewDocText(child->doc, content ? content.get() : BAD_CAST "");
            if (replacement != nullptr) {
                xmlReplaceNode(child, replacement);
                xmlFreeNode(child);
            }
        } else if (child->type == XML_ELEMENT_NODE) {
            for (xmlAttr* attribute = child->properties; attribute != nullptr; attribute = attribute->next)
                expandEntityReferences(reinterpret_cast<xmlNode*>(attribute));
            expandEntityReferences(child);
        }
        child = next;
    }
}

// The document re-serialised without its DTD, for a processor that would otherwise read the DTD.
std::string withoutDTD(xmlDoc* document) {
    Document copy(xmlCopyDoc(document, 1));
    if (!copy) return {};
    for (xmlNode* child = copy->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) expandEntityReferences(child);
    }
    for (xmlDtd* dtd : {copy->intSubset, copy->extSubset}) {
        if (dtd == nullptr) continue;
        xmlUnlinkNode(reinterpret_cast<xmlNode*>(dtd));
        xmlFreeDtd(dtd);
    }
    copy->intSubset = nullptr;
    copy->extSubset = nullptr;
    return dumpDocument(copy.get());
}

std::string attributeText(const xmlAttr* attribute) {
    std::string out;
    if (attribute->ns != nullptr && attribute->ns->prefix != nullptr)
        out += text(attribute->ns->prefix) + ":";
    out += text(attribute->name);
    out += "=\"";
    XMLText value(xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attribute)));
    for (char c : text(value.get())) {
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        default:
            out += c;
        }
    }
    out += '"';
    return out;
}

// Saxon's wrapped result: one child of the sequence element per returned item, telling its kind.
std::optional<std::string> itemsFromWrappedResult(std::string_view wrapped) {
    Document result = parseDocument(wrapped);
    if (!result) return std::nullopt;
    xmlNode* sequence = xmlDocGetRootElement(result.get());
    if (sequence == nullptr) return std::nullopt;
    std::vector<std::string> items;
    for (xmlNode* item = sequence->children; item != nullptr; item = item->next) {
        if (item->type != XML_ELEMENT_NODE) continue;
        const std::string kind = text(item->name);
        if (kind == "attribute") {
            for (const xmlAttr* attribute = item->properties; attribute != nullptr;
                 attribute = attribute->next)
                items.push_back(attributeText(attribute));
        } else if (kind == "atomic-value" || kind == "text") {
            XMLText content(xmlNodeGetContent(item));
            items.push_back(text(content.get()));
        } else {
            std::string out;
            for (xmlNode* child = item->children; child != nullptr; child = child->next)
                out += dumpNode(result.get(), child);
            items.push_back(std::move(out));
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) joined += '\n';
        joined += items[i];
    }
    return joined;
}

std::optional<std::string> evaluateXQuery(xmlDoc* document, std::string_view query,
                                          const std::stop_token& stop) {
    const auto archive = saxonArchive();
    const auto java = ProcessTools::find("java");
    if (!archive || !java || query.find('\0') != std::string_view::npos) return std::nullopt;
    // The document copy handed to Saxon; removed on every way out of the query. A copy that cannot
    // be written leaves the query to be reported as not valid, like any other query Saxon cannot run.
    std::optional<TemporaryFile> copy;
    try {
        copy.emplace("", ".xml", withoutDTD(document), "XML document copy");
    } catch (const StepFailure&) {
        return std::nullopt;
    }
    const std::vector<std::string> arguments = {"-Djava.awt.headless=true",
                                                "-cp",
                                                *archive,
                                                "net.sf.saxon.Query",
                                                "-ext:off",
                                                "-dtd:off",
                                                "-s:" + copy->path(),
                                                "-qs:" + std::string(query),
                                                "-wrap",
                                                "!omit-xml-declaration=yes",
                                                "!indent=no",
                                                "!encoding=UTF-8"};
    ProcessTools::Options options;
    // Java reads its command line in the locale's encoding: without a UTF-8 locale every non-ASCII
    // letter of the query would arrive as a replacement character.
    options.environment = {{"LC_ALL", "C.UTF-8"}};
    options.timeout = kXQueryTimeoutSeconds;
    options.outputLimit = kXQueryOutputLimit;
    const ProcessTools::Result result = ProcessTools::run(*java, arguments, options, stop);
    if (result.status != 0) return std::nullopt;
    return itemsFromWrappedResult(result.output);
}

} // namespace

std::optional<std::string> saxonArchive() {
    for (const char* path : {"/usr/share/java/Saxon-HE.jar", "/usr/share/java/saxonhe.jar"}) {
        struct stat info {};
        if (::stat(path, &info) == 0 && S_ISREG(info.st_mode)) return std::string(path);
    }
    return std::nullopt;
}

std::string queryXML(std::string_view source, std::string_view query, const std::stop_token& stop) {
    initialiseLibXML();
    Document document = parseDocument(source);
    if (!document) throw StepFailure("The source is not valid XML.");
    if (query.empty()) return dumpDocument(document.get());
    if (auto selected = evaluateXPath(document.get(), query)) return std::move(*selected);
    if (auto items = evaluateXQuery(document.get(), query, stop)) return std::move(*items);
    throw StepFailure(kInvalidQueryMessage);
}

} // namespace vantrel
