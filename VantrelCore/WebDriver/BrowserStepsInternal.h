// WebDriver/BrowserStepsInternal.h: the list extractions that one element try hands its lookup to
// (this folder only).
#pragma once

#include "VantrelCore/WebDriver/WebDriverSession.h"

#include <cstddef>
#include <stop_token>
#include <string>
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

} // namespace vantrel::browsersteps
