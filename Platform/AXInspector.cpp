// Platform/AXInspector.cpp: attribute cleaning, snapshots, window matching and the scored element search.
#include "Platform/AXInspector.h"

#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <utility>

namespace vantrel {

namespace {

// A collator of the user's locale that ignores case but not accents, made once per thread (making one
// loads locale data) and again only when the default locale changes.
[[nodiscard]] icu::RuleBasedCollator* caseBlindCollator() {
    thread_local std::unique_ptr<icu::RuleBasedCollator> collator;
    thread_local std::string localeName;
    const icu::Locale& locale = icu::Locale::getDefault();
    if (collator && localeName == locale.getName()) return collator.get();
    // The C locale (ICU's en_US_POSIX) orders capitals apart from small letters, so no strength ignores
    // case there: it compares as the root locale does.
    const bool posix = std::string_view(locale.getVariant()) == "POSIX";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(
        icu::Collator::createInstance(posix ? icu::Locale::getRoot() : locale, status));
    collator.reset();
    if (U_FAILURE(status) || dynamic_cast<icu::RuleBasedCollator*>(made.get()) == nullptr) return nullptr;
    collator.reset(static_cast<icu::RuleBasedCollator*>(made.release()));
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    localeName = locale.getName();
    return collator.get();
}

// "Contains, ignoring case, in the user's locale": a collation-based search, so that the locale's own
// letters and canonically equivalent spellings match as the user reads them.
[[nodiscard]] bool containsIgnoringCase(std::string_view text, std::string_view pattern) {
    icu::RuleBasedCollator* collator = caseBlindCollator();
    if (collator == nullptr || pattern.empty() || text.empty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringSearch search(toICU(pattern), toICU(text), collator, nullptr, status);
    if (U_FAILURE(status)) return false;
    const int32_t at = search.first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

[[nodiscard]] bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return toICU(nfc(a)).caseCompare(toICU(nfc(b)), U_FOLD_CASE_DEFAULT) == 0;
}

// Whole user-perceived characters only: "é" written as e and an accent does not begin with "e".
[[nodiscard]] bool beginsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    const std::string lowerText = nfc(lowercased(text));
    const std::string lowerPrefix = nfc(lowercased(prefix));
    if (!lowerText.starts_with(lowerPrefix)) return false;
    const std::size_t end = lowerPrefix.size();
    if (end == 0 || end == lowerText.size()) return true;
    // In ASCII only CR LF joins two characters into one.
    if (isASCII(lowerText)) return !(lowerText[end - 1] == '\r' && lowerText[end] == '\n');
    const auto boundaries = graphemeBoundaries(lowerText);
    return std::binary_search(boundaries.begin(), boundaries.end(), end);
}

[[nodiscard]] bool titleMatches(std::string_view windowTitle, std::string_view title, std::string_view mode) {
    if (mode == "exact") return equalIgnoringCase(windowTitle, title);
    if (mode == "startsWith") return beginsWithIgnoringCase(windowTitle, title);
    return containsIgnoringCase(windowTitle, title);
}

} // namespace

AXInspector::AXInspector(const Desktop& desktop)
    : AXInspector(desktop.accessibility, desktop.workspace) {}

AXInspector::AXInspector(AccessibilityTree& accessibility, Workspace& workspace)
    : m_accessibility(&accessibility)
    , m_workspace(&workspace) {}

std::optional<std::string> AXInspector::cleanText(std::string_view raw) {
    const std::string_view trimmed = trimWhitespace(raw);
    if (trimmed.empty()) return std::nullopt;
    // Fewer bytes than the limit means fewer characters too.
    if (trimmed.size() <= kTextLimit && (isASCII(trimmed) || isValidUTF8(trimmed)))
        return std::string(trimmed);
    return graphemeSlice(trimmed, 0, kTextLimit);
}

std::optional<AXAttributeValue> AXInspector::attribute(const AXElement& element,
                                                       std::string_view name) const {
    return m_accessibility->attribute(element, name);
}

std::optional<std::string> AXInspector::string(const AXElement& element, std::string_view name) const {
    const auto value = m_accessibility->attribute(element, name);
    if (!value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&*value);
    if (text == nullptr) return std::nullopt;
    return cleanText(*text);
}

std::optional<std::string> AXInspector::string(const AXRead& read) const {
    if (!read.value) return std::nullopt;
    const auto* text = std::get_if<std::string>(&*read.value);
    if (text == nullptr) return std::nullopt;
    return cleanText(*text);
}

std::optional<AXElement> AXInspector::element(const AXElement& element, std::string_view name) const {
    auto value = m_accessibility->attribute(element, name);
    if (!value) return std::nullopt;
    auto* found = std::get_if<AXElement>(&*value);
    if (found == nullptr) return std::nullopt;
    return std::move(*found);
}

AXElementList AXInspector::children(const AXElement& element) const {
    auto value = m_accessibility->attribute(element, kAXChildren);
    if (!value) return {};
    auto* list = std::get_if<AXElementList>(&*value);
    if (list == nullptr) return {};
    return std::move(*list);
}

std::optional<Rect> AXInspector::frame(const AXElement& element) const {
    const auto position = m_accessibility->attribute(element, kAXPosition);
    if (!position) return std::nullopt;
    const auto size = m_accessibility->attribute(element, kAXSize);
    if (!size) return std::nullopt;
    const auto* origin = std::get_if<Point>(&*position);
    const auto* extent = std::get_if<Size>(&*size);
    if (origin == nullptr || extent == nullptr) return std::nullopt;
    return Rect{origin->x, origin->y, extent->width, extent->height};
}

std::int32_t AXInspector::pid(const AXElement& element) const {
    return m_accessibility->processId(element);
}

std::optional<AXElement> AXInspector::window(const AXElement& element) const {
    if (auto window = this->element(element, kAXWindow)) return window;
    std::optional<AXElement> current = element;
    for (int examined = 0; examined < kWindowSearchLimit && current; ++examined) {
        if (string(*current, kAXRole) == kAXWindowRole) return current;
        current = this->element(*current, kAXParent);
    }
    return std::nullopt;
}

std::optional<ElementSnapshot> AXInspector::snapshot(Point at, bool menus) const {
    const std::int32_t own = m_workspace->ownProcessId();
    ElementSnapshot ownWindow;
    ownWindow.pid = own;
    if (m_workspace->processAt(at) == own) return ownWindow;
    const auto found = m_accessibility->elementAt(at, menus);
    if (!found) return std::nullopt;
    // The window system and the tree may disagree (a menu of ours over another window).
    if (pid(*found) == own) return ownWindow;
    return snapshot(*found);
}

std::optional<ElementSnapshot> AXInspector::snapshot(Point at, const WindowAtPoint& window) const {
    if (window.isPopup) return snapshot(at);
    const std::int32_t own = m_workspace->ownProcessId();
    ElementSnapshot ownWindow;
    ownWindow.pid = own;
    if (window.pid == own) return ownWindow;
    const auto found = m_accessibility->elementAt(at, false, window.window);
    if (!found) return std::nullopt;
    if (pid(*found) == own) return ownWindow;
    return snapshot(*found);
}

ElementSnapshot AXInspector::snapshot(const AXElement& element) const {
    return describe(element).snapshot;
}

AXInspector::Described AXInspector::describe(const AXElement& element) const {
    Described described;
    ElementSnapshot& snapshot = described.snapshot;
    snapshot.pid = pid(element);
    if (snapshot.pid != 0) {
        const auto application = m_workspace->application(snapshot.pid);
        if (application && !application->isTerminated) {
            snapshot.bundleId = application->bundleId;
            snapshot.appName = application->name;
        }
    }
    if (const auto window = this->window(element)) snapshot.windowTitle = string(*window, kAXTitle);
    snapshot.role = string(element, kAXRole);
    const AXRead subrole = m_accessibility->read(element, kAXSubrole);
    snapshot.subrole = string(subrole);
    snapshot.title = string(element, kAXTitle);
    snapshot.identifier = string(element, kAXIdentifier);
    snapshot.descriptionText = string(element, kAXDescription);
    snapshot.frame = frame(element);
    snapshot.isSecure = snapshot.subrole == kAXSecureTextFieldSubrole;
    described.secureUnknown = subrole.failed;
    return described;
}

std::optional<ElementSnapshot> AXInspector::focusedElement() const {
    const std::int32_t own = m_workspace->ownProcessId();
    if (m_workspace->focusedProcess() == own) return std::nullopt;
    const auto focused = element(m_accessibility->systemWide(), kAXFocusedUIElement);
    if (!focused || pid(*focused) == own) return std::nullopt;
    return snapshot(*focused);
}

FocusLookup AXInspector::lookUpFocusedElement() const {
    const std::int32_t own = m_workspace->ownProcessId();
    if (m_workspace->focusedProcess() == own) return {};
    const AXRead read = m_accessibility->read(m_accessibility->systemWide(), kAXFocusedUIElement);
    if (read.failed) return {std::nullopt, true};
    const auto* focused = read.value ? std::get_if<AXElement>(&*read.value) : nullptr;
    if (focused == nullptr || pid(*focused) == own) return {};
    Described described = describe(*focused);
    return {std::move(described.snapshot), described.secureUnknown};
}

std::optional<FocusLookup> AXInspector::lookUpElementNamed(std::string_view identity) const {
    const std::optional<AXElement> named = m_accessibility->elementNamed(identity);
    if (!named) return std::nullopt;
    if (pid(*named) == m_workspace->ownProcessId()) return FocusLookup{};
    // One request first: an application that does not answer would make each read of the
    // description wait out its time-out.
    if (m_accessibility->read(*named, kAXSubrole).failed) return FocusLookup{std::nullopt, true};
    Described described = describe(*named);
    return FocusLookup{std::move(described.snapshot), described.secureUnknown};
}

std::optional<std::int32_t> AXInspector::focusedApplicationPid() const {
    const auto application = element(m_accessibility->systemWide(), kAXFocusedApplication);
    if (!application) return std::nullopt;
    const std::int32_t found = pid(*application);
    if (found == 0) return std::nullopt;
    return found;
}

AXElement AXInspector::applicationElement(const RunningApplication& application) const {
    return m_accessibility->applicationElement(application.pid);
}

AXElementList AXInspector::windows(const RunningApplication& application) const {
    auto value = m_accessibility->attribute(applicationElement(application), kAXWindows);
    if (!value) return {};
    auto* list = std::get_if<AXElementList>(&*value);
    if (list == nullptr) return {};
    return std::move(*list);
}

std::vector<WindowMatch> AXInspector::windowsMatching(std::string_view title, std::string_view mode) const {
    std::vector<WindowMatch> matches;
    if (title.empty()) return matches;
    const std::int32_t own = m_workspace->ownProcessId();
    for (const RunningApplication& application : m_workspace->runningApplications()) {
        if (!application.isRegular || application.pid == own) continue;
        for (AXElement& window : windows(application)) {
            const auto windowTitle = string(window, kAXTitle);
            if (windowTitle && titleMatches(*windowTitle, title, mode)) {
                matches.push_back({application, std::move(window)});
            }
        }
    }
    return matches;
}

std::optional<FoundElement> AXInspector::find(const ElementSnapshot& snapshot) const {
    std::vector<RunningApplication> candidates;
    if (snapshot.bundleId) {
        for (auto& application : m_workspace->runningApplications()) {
            if (application.bundleId == snapshot.bundleId) candidates.push_back(std::move(application));
        }
    } else if (snapshot.appName) {
        for (auto& application : m_workspace->runningApplications()) {
            if (application.name == snapshot.appName) candidates.push_back(std::move(application));
        }
    } else {
        return std::nullopt;
    }
    const std::int32_t own = m_workspace->ownProcessId();
    std::erase_if(candidates,
                  [own](const RunningApplication& application) { return application.pid == own; });

    // No element can score more than one that matches everything recorded; the first to do so is the
    // answer the whole walk would give, so the walk ends there. Each element read costs a request to a
    // possibly busy application, and a walk of the whole tree can outlast the step's time-out.
    const double stopScore = std::min(kFindStopScore, bestPossibleScore(snapshot));
    std::optional<FoundElement> best;
    double bestScore = 0;
    for (const RunningApplication& application : candidates) {
        const AXElement applicationElement = this->applicationElement(application);
        AXElementList windows = this->windows(application);
        AXElementList start;
        start.reserve(windows.size() + 2);
        if (snapshot.role == kAXWindowRole) start.push_back(applicationElement);
        if (snapshot.windowTitle) {
            // The recorded window's subtree first: a stable reorder, each title read once.
            std::vector<bool> titled;
            titled.reserve(windows.size());
            for (const AXElement& window : windows)
                titled.push_back(string(window, kAXTitle) == snapshot.windowTitle);
            for (std::size_t i = 0; i < windows.size(); ++i) {
                if (titled[i]) start.push_back(windows[i]);
            }
            for (std::size_t i = 0; i < windows.size(); ++i) {
                if (!titled[i]) start.push_back(windows[i]);
            }
        } else {
            start.insert(start.end(), windows.begin(), windows.end());
        }
        if (auto menuBar = element(applicationElement, kAXMenuBar)) start.push_back(std::move(*menuBar));

        if (search(std::move(start), snapshot, stopScore, best, bestScore)) return best;
    }
    return best;
}

bool AXInspector::search(AXElementList start, const ElementSnapshot& snapshot, double stopScore,
                         std::optional<FoundElement>& best, double& bestScore) const {
    // Keeps the element when it beats the best so far; true when nothing can beat it.
    const auto consider = [&](const AXElement& element, const std::optional<Scored>& scored) {
        if (!scored || (best && !(scored->score > bestScore))) return false;
        bestScore = scored->score;
        best = FoundElement{element, scored->frame};
        return bestScore >= stopScore;
    };
    // The backend's own walk reads an element's role, and the rest only of the elements of the
    // recorded role, without a request per attribute from here. A window, scored by what the window
    // system says of it, is searched by attribute reads.
    if (snapshot.role && *snapshot.role != kAXWindowRole) {
        AXTreeWalk::Reads reads{snapshot.title.has_value(), snapshot.identifier.has_value(),
                                snapshot.descriptionText.has_value(), snapshot.subrole.has_value(),
                                std::nullopt};
        if (snapshot.role == kAXCellRole) reads.cellName = snapshot.title;
        // Elements that the scoring rejects need not come back to this thread.
        AXTreeWalk::Keep keep = [snapshot](const AXSearchCandidate& candidate) {
            return score(candidate, snapshot).has_value();
        };
        if (auto walk = m_accessibility->walk(start, *snapshot.role, reads, std::move(keep),
                                              kFindElementLimit, kFindDepthLimit)) {
            while (true) {
                AXTreeWalk::Step step = walk->next();
                for (const AXSearchCandidate& candidate : step.found) {
                    if (consider(candidate.element, score(candidate, snapshot))) return true;
                }
                if (step.ended) return false;
            }
        }
    }
    std::deque<std::pair<AXElement, int>> queue;
    for (AXElement& element : start)
        queue.emplace_back(std::move(element), 0);
    int examined = 0;
    while (!queue.empty() && examined < kFindElementLimit) {
        auto [element, depth] = std::move(queue.front());
        queue.pop_front();
        ++examined;
        if (consider(element, score(element, snapshot))) return true;
        // Children that the limit would never let the walk examine are not asked for.
        if (depth < kFindDepthLimit && examined + static_cast<int>(queue.size()) < kFindElementLimit) {
            for (AXElement& child : children(element))
                queue.emplace_back(std::move(child), depth + 1);
        }
    }
    return false;
}

std::vector<FoundPasswordField> AXInspector::passwordFields(const AXElement& window) const {
    std::vector<FoundPasswordField> found;
    const auto frameOf = [](const std::optional<AXAttributeValue>& position,
                            const std::optional<AXAttributeValue>& size) -> std::optional<Rect> {
        const auto* origin = position ? std::get_if<Point>(&*position) : nullptr;
        const auto* extent = size ? std::get_if<Size>(&*size) : nullptr;
        if (origin == nullptr || extent == nullptr) return std::nullopt;
        return Rect{origin->x, origin->y, extent->width, extent->height};
    };
    const auto titleOf = [](const std::optional<AXAttributeValue>& value) -> std::optional<std::string> {
        const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
        return text != nullptr ? cleanText(*text) : std::nullopt;
    };
    AXTreeWalk::Keep keep = [](const AXSearchCandidate& candidate) {
        const auto* subrole = candidate.subrole ? std::get_if<std::string>(&*candidate.subrole) : nullptr;
        return subrole != nullptr && *subrole == kAXSecureTextFieldSubrole;
    };
    if (auto walk = m_accessibility->walk(
            {window}, "AXTextField",
            {.title = true, .subrole = true, .cellName = std::nullopt, .skipsManagedDescendants = true},
            std::move(keep), kFindElementLimit, kFindDepthLimit)) {
        for (;;) {
            AXTreeWalk::Step step = walk->next();
            for (const AXSearchCandidate& candidate : step.found)
                found.push_back({candidate.element, frameOf(candidate.position, candidate.size),
                                 titleOf(candidate.title)});
            if (step.ended) return found;
        }
    }
    // A flag that cannot be read leaves the children walked.
    const auto managesDescendants = [this](const AXElement& element) {
        const auto value = attribute(element, kAXManagesDescendants);
        const bool* flag = value ? std::get_if<bool>(&*value) : nullptr;
        return flag != nullptr && *flag;
    };
    std::deque<std::pair<AXElement, int>> queue{{window, 0}};
    int examined = 0;
    while (!queue.empty() && examined < kFindElementLimit) {
        auto [element, depth] = std::move(queue.front());
        queue.pop_front();
        ++examined;
        if (string(element, kAXRole) == "AXTextField" &&
            string(element, kAXSubrole) == kAXSecureTextFieldSubrole) {
            found.push_back({element, frame(element), string(element, kAXTitle)});
            continue;
        }
        if (depth < kFindDepthLimit && examined + static_cast<int>(queue.size()) < kFindElementLimit &&
            !managesDescendants(element)) {
            for (AXElement& child : children(element))
                queue.emplace_back(std::move(child), depth + 1);
        }
    }
    return found;
}

double AXInspector::bestPossibleScore(const ElementSnapshot& snapshot) {
    // What `score` gives an element with every recorded attribute, at the recorded frame and size.
    double possible = 0;
    if (snapshot.identifier) possible += 500;
    if (snapshot.title) possible += 300;
    if (snapshot.descriptionText) possible += 200;
    if (snapshot.subrole) possible += 20;
    if (snapshot.frame) possible += 100 + 10;
    if (snapshot.identifier && (snapshot.title || snapshot.descriptionText)) possible += 500;
    return possible;
}

std::optional<double> AXInspector::matchScore(const AXElement& element,
                                              const ElementSnapshot& snapshot) const {
    const auto scored = score(element, snapshot);
    if (!scored) return std::nullopt;
    return scored->score;
}

std::optional<AXInspector::Scored> AXInspector::score(const AXElement& element,
                                                      const ElementSnapshot& snapshot) const {
    return scoreBy([&](std::string_view name) { return m_accessibility->attribute(element, name); },
                   snapshot);
}

std::optional<AXInspector::Scored> AXInspector::score(const AXSearchCandidate& candidate,
                                                      const ElementSnapshot& snapshot) {
    return scoreBy(
        [&](std::string_view name) -> std::optional<AXAttributeValue> {
            // The walk yields only elements of the recorded role.
            if (name == kAXRole) return snapshot.role;
            if (name == kAXPosition) return candidate.position;
            if (name == kAXSize) return candidate.size;
            if (name == kAXTitle) return candidate.title;
            if (name == kAXIdentifier) return candidate.identifier;
            if (name == kAXDescription) return candidate.description;
            if (name == kAXSubrole) return candidate.subrole;
            return std::nullopt;
        },
        snapshot);
}

template <typename Read>
std::optional<AXInspector::Scored> AXInspector::scoreBy(const Read& read, const ElementSnapshot& snapshot) {
    const auto text = [&](std::string_view name) -> std::optional<std::string> {
        const auto value = read(name);
        const auto* raw = value ? std::get_if<std::string>(&*value) : nullptr;
        if (raw == nullptr) return std::nullopt;
        return cleanText(*raw);
    };
    const bool named = snapshot.identifier || snapshot.title || snapshot.descriptionText;
    if (text(kAXRole) != snapshot.role) return std::nullopt;
    const auto position = read(kAXPosition);
    if (!position) return std::nullopt;
    const auto size = read(kAXSize);
    if (!size) return std::nullopt;
    const auto* origin = std::get_if<Point>(&*position);
    const auto* extent = std::get_if<Size>(&*size);
    if (origin == nullptr || extent == nullptr || !(extent->width > 0) || !(extent->height > 0)) {
        return std::nullopt;
    }
    Scored scored{0, Rect{origin->x, origin->y, extent->width, extent->height}};
    if (snapshot.identifier) {
        if (text(kAXIdentifier) != snapshot.identifier) return std::nullopt;
        scored.score += 500;
    }
    if (snapshot.title) {
        if (text(kAXTitle) != snapshot.title) return std::nullopt;
        scored.score += 300;
    }
    if (snapshot.descriptionText) {
        if (text(kAXDescription) != snapshot.descriptionText) return std::nullopt;
        scored.score += 200;
    }
    if (snapshot.subrole && text(kAXSubrole) == snapshot.subrole) scored.score += 20;
    if (snapshot.frame) {
        const Rect& recorded = *snapshot.frame;
        const double distance =
            std::hypot(scored.frame.midX() - recorded.midX(), scored.frame.midY() - recorded.midY());
        // A distance that is not a number is as far as can be.
        if (!(distance <= 80) && !named) return std::nullopt;
        if (distance < 1000) scored.score += 100 - distance / 10;
        if (std::abs(scored.frame.width - recorded.width) < 2 &&
            std::abs(scored.frame.height - recorded.height) < 2) {
            scored.score += 10;
        }
    } else if (!named) {
        return std::nullopt;
    }
    if (snapshot.identifier && (snapshot.title || snapshot.descriptionText)) scored.score += 500;
    return scored;
}

std::optional<Rect> AXInspector::scrollIntoView(const AXElement& element) const {
    (void)m_accessibility->performAction(element, kAXScrollToVisible);
    return frame(element);
}

bool AXInspector::isAt(const AXElement& element, Point point) const {
    if (m_workspace->processAt(point) == m_workspace->ownProcessId()) return false;
    const auto found = m_accessibility->elementAt(point);
    if (!found) return false;
    // The children of an element that manages its descendants (a sheet's cells) are made anew for each
    // request: the one answered for the point is the element when it hangs below the same such element
    // and states the same role, title and frame.
    const auto parent = this->element(element, kAXParent);
    const auto managed = parent ? attribute(*parent, kAXManagesDescendants) : std::nullopt;
    const bool transient = managed && std::get_if<bool>(&*managed) != nullptr && std::get<bool>(*managed);
    const auto sameChild = [&](const AXElement& other) {
        if (!transient || this->element(other, kAXParent) != parent) return false;
        const auto title = string(element, kAXTitle);
        const auto placed = frame(element);
        return title && placed && string(other, kAXTitle) == title &&
               string(other, kAXRole) == string(element, kAXRole) && frame(other) == placed;
    };
    std::optional<AXElement> current = found;
    for (int examined = 0; examined < kWindowSearchLimit && current; ++examined) {
        if (*current == element || sameChild(*current)) return true;
        current = this->element(*current, kAXParent);
    }
    // A window is known both as the window system's and as the frame its toolkit states, two elements
    // that never compare equal: the one is told from the other by process and title.
    if (string(element, kAXRole) != kAXWindowRole) return false;
    const auto window = this->window(*found);
    const auto title = string(element, kAXTitle);
    return window && title && pid(*found) == pid(element) && string(*window, kAXTitle) == title;
}

bool AXInspector::focus(const AXElement& element) const {
    return m_accessibility->setAttribute(element, kAXFocused, true);
}

void AXInspector::raise(const AXElement& window) const {
    (void)m_accessibility->performAction(window, kAXRaise);
    (void)m_accessibility->setAttribute(window, kAXMain, true);
}

} // namespace vantrel
