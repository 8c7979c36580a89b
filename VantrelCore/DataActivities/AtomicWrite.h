// DataActivities/AtomicWrite.h: UTF-8 text written to a file so that readers see the old or the whole new
// content.
#pragma once

#include <string_view>

namespace vantrel {

/// Writes the text's bytes to an auxiliary file beside the target and renames it over the target.
/// Missing folders are not created. Throws std::system_error on failure; the target is then untouched.
void atomicWrite(std::string_view text, std::string_view path);

} // namespace vantrel
