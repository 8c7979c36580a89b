// WebDriver/BrowserStepsInternal.h: the element steps the session runs, their tries, and the list
// extractions that two of them hand their lookup to (this folder only).
#pragma once

#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <cstddef>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::browsersteps {

/// find_elements accepts at most this many matches.
inline constexpr std::size_t kMostListedElements = 10'000;
/// extract_table accepts at most this many rows with cells, the header included.
inline constexpr std::size_t kMostTableRows = 10'001;

/// The JSON array of the summaries of the matches, in lookup order. Throws StepFailure "Element result
/// exceeds 10,000 rows." before any request for more matches than `kMostListedElements`, the commands'
/// failures and `Cancelled` unchanged.
[[nodiscard]] std::string listElements(WebDriverSession& session,
                                       const std::vector<WebDriverSession::Element>& matches,
                                       std::stop_token stop);

/// The table element read row by row and cell by cell as a data table's JSON text. Throws StepFailure
/// with the table refusals (a table of more than `kMostTableRows` rows with cells is refused as soon as
/// one row too many was read), the commands' failures and `Cancelled` unchanged.
[[nodiscard]] std::string extractTable(WebDriverSession& session, const WebDriverSession::Element& table,
                                       const WebDriverSession::StepReaders& readers);

/// A browser type and its work in the session.
struct SessionType {
    std::string_view type;
    WebDriverSession::SessionStep run = nullptr;
};

/// The element types and their work: tries 100 ms apart (`runElementStep`), each handing the matches to
/// the type's part. find_elements lists every match; wait_element and upload_file take the one match or
/// none; the rest act on the one match once it is shown. More matches than one fail as ambiguous, except
/// for find_elements.
[[nodiscard]] std::span<const SessionType> elementTypes();
/// The element step of a type with no element work: each try fails it as not connected to the browser.
extern const WebDriverSession::SessionStep unconnectedElementStep;

/// The tries of one element step, 100 ms apart, until one finishes or the step's time-out passes: reads
/// the selector and the time-out, then hands each try to `WebDriverSession::attempt` with `elementTry`.
/// Gives the finished try's output, if any. Throws StepFailure for a missing selector, a time-out out of
/// range and a target that never reached its state, the tries' failures unchanged, `Cancelled` on stop.
[[nodiscard]] std::optional<std::string> runElementStep(WebDriverSession& session, WorkflowRunner& runner,
                                                        const Activity& step, const RunScope& scope,
                                                        WebDriverSession::ElementTry elementTry);

} // namespace vantrel::browsersteps
