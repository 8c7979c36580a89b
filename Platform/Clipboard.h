// Platform/Clipboard.h: the desktop's clipboard, as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

/// The clipboard's plain text. Thread: any; a backend hops to the thread that owns the clipboard.
class Clipboard {
public:
    Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    virtual ~Clipboard() = default;

    /// The clipboard's text; absent when it holds no text.
    [[nodiscard]] virtual std::optional<std::string> text() = 0;
    /// Clears the clipboard, then puts the text on it (the empty text stays as an empty text).
    virtual void setText(std::string_view text) = 0;
};

} // namespace vantrel
