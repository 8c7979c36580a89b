// DataActivities/XMLQuery.h: XPath and XQuery queries on an XML text, for parse_data.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vantrel {

/// Queries an XML document. The document is parsed without loading any DTD or external entity and
/// without network access.
/// - An empty query gives the document written back out as XML text.
/// - An XPath 1.0 expression that selects nodes gives a compact JSON array of their string values.
/// - Otherwise the query runs as XQuery in Saxon-HE (a child process, fed a copy of the document
///   without its DTD); the result is each returned item's text (a node as its XML text), joined with
///   line feeds.
/// Throws StepFailure "The source is not valid XML." or "The XPath query is not valid.", the process
/// failures of `ProcessTools::run` (time-out, output cap), and Cancelled when stopped.
[[nodiscard]] std::string queryXML(std::string_view source, std::string_view query,
                                   const std::stop_token& stop);

/// The Saxon-HE archive used for XQuery, when one is installed.
[[nodiscard]] std::optional<std::string> saxonArchive();

} // namespace vantrel
