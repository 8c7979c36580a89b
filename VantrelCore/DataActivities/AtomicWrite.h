// DataActivities/AtomicWrite.h: UTF-8 text written to a file so that readers see the old or the whole new
// content.
#pragma once

#include <string_view>

namespace vantrel {

/// Writes the text's bytes to an auxiliary file beside the target and renames it over the target, so
/// the target holds the old or the whole new content. Missing folders are not created. On failure the
/// target is untouched and the system's reason is thrown as StepFailure "Could not write file '<path>':
/// <reason>.".
void atomicWrite(std::string_view text, std::string_view path);

} // namespace vantrel
