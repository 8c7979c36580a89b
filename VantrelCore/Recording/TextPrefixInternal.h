// Recording/TextPrefixInternal.h: the first characters of a text for names, without segmenting the
// whole text when it is plain ASCII.
#pragma once

#include "VantrelCore/Support/Text.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::recording {

/// The first `count` graphemes of the text (all of it when shorter), as `graphemeSlice` gives them.
/// Recorded names are cut this way once per step, often from long typed text; when the bytes up to
/// one past the cut are ASCII without a carriage return, each byte is a grapheme of its own (only CR LF
/// joins ASCII characters, and a mark that joins the last one would not be ASCII), so no segmentation
/// is needed.
[[nodiscard]] inline std::string firstGraphemes(std::string_view text, std::size_t count) {
    const std::string_view window = text.substr(0, std::min(text.size(), count + 1));
    if (isASCII(window) && window.find('\r') == std::string_view::npos)
        return std::string(text.substr(0, std::min(text.size(), count)));
    return graphemeSlice(text, 0, count);
}

} // namespace vantrel::recording
