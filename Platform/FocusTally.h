// Platform/FocusTally.h: the focus as its events tell it, and how often it moved.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The element that the focus events named last, and the changes they told of, as every listener to
/// the events counts them. Thread: one at a time.
struct FocusTally {
    /// The element with the focus, by the name the events give it; empty: none.
    std::string name;
    /// Every change the events told of: a gain by an element other than `name`, a loss of `name`.
    std::uint64_t announcements = 0;
    /// The gains by an element other than the one that gained the focus last. A loss and a regain of one
    /// element leave it (a window that lost the keyboard to a grab and got it back): no other element
    /// had the focus between them.
    std::uint64_t moves = 0;
    /// The element that gained the focus last, whether it still has it or not.
    std::string gainedLast;
    /// How many of the latest moves `movedTo` remembers: the few elements an application passes the
    /// focus through while it opens an editor for one key (a table, its cell, the cell's text), asked for
    /// when that key is looked up, which may trail the typing by a few seconds; a sheet passes the focus
    /// to a new object of the cell's text every few keys, so a person's pace moves it several times a
    /// second.
    static constexpr std::size_t kRememberedMoves = 64;
    /// The elements that gained the focus by the latest moves, the move `moves` at `moves %
    /// kRememberedMoves`.
    std::array<std::string, kRememberedMoves> movedTo;

    /// The element gained the focus; false when it had it already (a toolkit may announce it again).
    bool gain(std::string_view gained) {
        if (gained == name) return false;
        name = gained;
        ++announcements;
        if (gained != gainedLast) {
            gainedLast = gained;
            ++moves;
            movedTo[moves % kRememberedMoves] = gained;
        }
        return true;
    }
    /// The elements that gained the focus by the moves after the first `since`, in their order; nothing
    /// when those are more than it remembers, or `since` is past them.
    [[nodiscard]] std::optional<std::vector<std::string>> movesSince(std::uint64_t since) const {
        if (since > moves || moves - since > kRememberedMoves) return std::nullopt;
        std::vector<std::string> gained;
        for (std::uint64_t move = since + 1; move <= moves; ++move)
            gained.push_back(movedTo[move % kRememberedMoves]);
        return gained;
    }
    /// The element lost the focus; false when it was not the one that had it (another's loss may come
    /// after the gain it led to).
    bool lose(std::string_view lost) {
        if (name.empty() || lost != name) return false;
        name.clear();
        ++announcements;
        return true;
    }
};

} // namespace vantrel
