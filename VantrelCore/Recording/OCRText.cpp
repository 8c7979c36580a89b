// Recording/OCRText.cpp: reading order of recognised words, and finding one phrase among them.
#include "VantrelCore/Recording/OCRText.h"

#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/Text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace vantrel {

namespace {

constexpr const char* kRefusal =
    "OCR target text (up to 512 characters) and confidence (0\u2013100) are required.";
constexpr const char* kNotFound = "OCR text was not found above the confidence threshold; no click was sent.";
constexpr const char* kMultiple =
    "OCR text matches multiple targets. Narrow the screen region; no click was sent.";

// Ascending order in which a NaN comes after every number, so that a word with a broken frame cannot
// upset the sort.
bool before(double a, double b) {
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

double centreY(const OCRWord& word) {
    return word.frame.y + word.frame.height / 2;
}

// The phrase's words: split at every white-space character, empty pieces dropped.
std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> pieces;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    std::int32_t index = 0;
    std::int32_t start = 0;
    while (index < size) {
        const std::int32_t at = index;
        UChar32 c = 0;
        U8_NEXT(bytes, index, size, c);
        if (c >= 0 && isWhitespaceOrNewline(static_cast<char32_t>(c))) {
            if (at > start) pieces.push_back(text.substr(start, at - start));
            start = index;
        }
    }
    if (size > start) pieces.push_back(text.substr(start));
    return pieces;
}

// The form in which two words are compared: lower case, and composed, so that an accent typed as a
// separate mark matches the same accented letter recognised as one.
std::string comparable(std::string_view word) {
    std::string lower = lowercased(word);
    return isASCII(lower) ? lower : nfc(lower);
}

// Test 4 of a candidate: the vertical centres differ by at most half the smaller height.
bool onSameLine(const Rect& word, const Rect& first) {
    return std::abs((2 * word.y + word.height) - (2 * first.y + first.height)) <=
           std::min(word.height, first.height);
}

} // namespace

std::string OCRText::join(const std::vector<OCRWord>& words) {
    std::vector<const OCRWord*> order;
    order.reserve(words.size());
    for (const OCRWord& word : words)
        order.push_back(&word);
    std::stable_sort(order.begin(), order.end(), [](const OCRWord* a, const OCRWord* b) {
        if (before(a->frame.y, b->frame.y)) return true;
        if (before(b->frame.y, a->frame.y)) return false;
        return before(a->frame.x, b->frame.x);
    });

    std::string text;
    std::size_t lineStart = 0;
    const auto emitLine = [&](std::size_t end) {
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(lineStart),
                         order.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const OCRWord* a, const OCRWord* b) { return before(a->frame.x, b->frame.x); });
        if (lineStart > 0) text += '\n';
        for (std::size_t i = lineStart; i < end; ++i) {
            if (i > lineStart) text += ' ';
            text += order[i]->text;
        }
        lineStart = end;
    };
    // A line is a run of the sorted words; each word is compared with the first word of the line.
    for (std::size_t i = 1; i < order.size(); ++i) {
        const OCRWord& first = *order[lineStart];
        const OCRWord& word = *order[i];
        const bool sameLine =
            std::abs(centreY(word) - centreY(first)) < std::min(word.frame.height, first.frame.height) / 2;
        if (!sameLine) emitLine(i);
    }
    if (!order.empty()) emitLine(order.size());
    return text;
}

Point OCRText::findUnique(const std::vector<OCRWord>& words, std::string_view text,
                          std::int64_t minConfidence, Point origin, const std::optional<Point>& regionSize) {
    if (minConfidence < 0 || minConfidence > 100) throw StepFailure(kRefusal);
    // Up to 512 bytes are up to 512 characters; only a longer text needs counting.
    if (text.size() > kMaxPhraseLength && graphemeCount(text) > kMaxPhraseLength) throw StepFailure(kRefusal);
    const std::vector<std::string_view> targetWords = splitWords(text);
    if (targetWords.empty()) throw StepFailure(kRefusal);

    // Each distinct target word gets a number; each recognised word is folded once, when first
    // compared, and known by the number of the target word it equals (or none). Comparing a word with
    // a target word is then comparing two numbers.
    std::unordered_map<std::string, int> targetIDs;
    std::vector<int> targets;
    targets.reserve(targetWords.size());
    for (const std::string_view word : targetWords) {
        const auto [entry, inserted] =
            targetIDs.try_emplace(comparable(word), static_cast<int>(targetIDs.size()));
        targets.push_back(entry->second);
    }
    constexpr int kUnfolded = -2;
    constexpr int kNoTarget = -1;
    std::vector<int> wordIDs(words.size(), kUnfolded);
    const auto wordID = [&](std::size_t index) {
        int& id = wordIDs[index];
        if (id == kUnfolded) {
            const auto found = targetIDs.find(comparable(words[index].text));
            id = found == targetIDs.end() ? kNoTarget : found->second;
        }
        return id;
    };

    const double threshold = static_cast<double>(minConfidence);
    const std::size_t count = targets.size();
    const auto matches = [&](std::size_t start) {
        const Rect& first = words[start].frame;
        for (std::size_t k = 0; k < count; ++k) {
            const OCRWord& word = words[start + k];
            const Rect& frame = word.frame;
            if (!(word.confidence >= threshold)) return false;
            if (wordID(start + k) != targets[k]) return false;
            if (!(frame.width > 0 && frame.height > 0)) return false;
            if (!onSameLine(frame, first)) return false;
            if (regionSize && !(frame.maxX() <= regionSize->x && frame.maxY() <= regionSize->y)) return false;
            if (k > 0) {
                const Rect& previous = words[start + k - 1].frame;
                const double right = previous.maxX();
                if (!(frame.x >= right - 2)) return false;
                if (!(frame.x - right <= std::max(4 * frame.height, 48.0))) return false;
            }
        }
        return true;
    };

    std::optional<Point> found;
    for (std::size_t start = 0; start + count <= words.size(); ++start) {
        if (!matches(start)) continue;
        // A second match, even overlapping the first, means the click's place would be a guess.
        if (found) throw StepFailure(kMultiple);
        double minX = std::numeric_limits<double>::infinity();
        double minY = minX;
        double maxX = -minX;
        double maxY = -minX;
        for (std::size_t k = 0; k < count; ++k) {
            const Rect& frame = words[start + k].frame;
            minX = std::min(minX, frame.x);
            minY = std::min(minY, frame.y);
            maxX = std::max(maxX, frame.maxX());
            maxY = std::max(maxY, frame.maxY());
        }
        found = Point{(minX + maxX) / 2 + origin.x, (minY + maxY) / 2 + origin.y};
    }
    if (!found) throw StepFailure(kNotFound);
    return *found;
}

} // namespace vantrel
