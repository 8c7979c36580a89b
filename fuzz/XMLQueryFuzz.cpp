// fuzz/XMLQueryFuzz.cpp: XPath queries over outside XML. Input: the query, a NUL byte, then the document (no
// NUL: the document alone, written back). The document is refused exactly when libxml2 finds it not
// well-formed; a query gives a JSON array of texts; and the document written back gives the same
// answer to the same query.
#include "VantrelCore/DataActivities/XMLQuery.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/StepFailure.h"

#include "FuzzCheck.h"
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

using namespace vantrel;

namespace {

void ignoreGenericError(void*, const char*, ...) {}
void ignoreStructuredError(void*, xmlErrorPtr) {}

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

// The document as the query reads it: UTF-8 whatever it declares, no DTD or entity loaded.
Document parsed(const std::string& source) {
    if (source.size() > INT_MAX) return nullptr;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    Document document(
        xmlCtxtReadMemory(context.get(), source.data(), static_cast<int>(source.size()), nullptr, "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC));
    if (!document || !context->wellFormed) return nullptr;
    return document;
}

// True when the query is XPath that selects nodes in the document. Any other query goes to the XQuery
// processor, a Java program far too slow to start for each input, so those are left out here.
bool selectsNodes(xmlDoc* document, const std::string& query) {
    if (query.find('\0') != std::string::npos) return false;
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> context(xmlXPathNewContext(document),
                                                                           xmlXPathFreeContext);
    if (!context) return false;
    context->error = &ignoreStructuredError;
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context.get()),
        xmlXPathFreeObject);
    return result && result->type == XPATH_NODESET;
}

std::optional<std::string> answer(const std::string& source, const std::string& query) {
    try {
        return queryXML(source, query, std::stop_token());
    } catch (const StepFailure& failure) {
        fuzz::check(failure.message() == "The source is not valid XML.", "a query fails only on its source",
                    "", failure.message());
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Invalid expressions are answers here, not something to print for each input.
    xmlSetGenericErrorFunc(nullptr, &ignoreGenericError);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    const std::size_t nul = input.find('\0');
    const std::string query(nul == std::string_view::npos ? std::string_view() : input.substr(0, nul));
    const std::string source(nul == std::string_view::npos ? input : input.substr(nul + 1));

    const Document document = parsed(source);
    if (!document) {
        fuzz::check(!answer(source, "").has_value(), "a document that is not well-formed is refused");
        return 0;
    }
    const std::optional<std::string> written = answer(source, "");
    fuzz::check(written.has_value(), "a well-formed document is read");
    const Document writtenDocument = parsed(*written);
    fuzz::check(writtenDocument != nullptr, "the document written back is well-formed", *written);
    if (query.empty() || !selectsNodes(document.get(), query)) return 0;

    const std::optional<std::string> selected = answer(source, query);
    fuzz::check(selected.has_value(), "a node-selecting query answers");
    try {
        const JSONValue texts = JSONValue::parse(*selected);
        fuzz::check(texts.isArray(), "a query gives a JSON array", *selected);
        for (const JSONValue& text : *texts.asArray())
            fuzz::check(text.isString(), "a query gives texts", *selected);
    } catch (const JSONParseError& error) {
        fuzz::check(false, "a query gives JSON", *selected, error.what());
    }
    fuzz::check(selectsNodes(writtenDocument.get(), query), "the written document answers the query alike",
                *written);
    fuzz::check(answer(*written, query) == selected, "the written document gives the same answer", *selected,
                answer(*written, query).value_or("<refused>"));
    return 0;
}
