// Document/GroupFile.cpp: exporting a visual group to a group file and importing one.
#include "VantrelCore/Document/GroupFile.h"

#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/VisualGroupsInternal.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"
#include "VantrelCore/Support/UnicodeString.h"

#include <unicode/regex.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace vantrel {
namespace {

std::unique_ptr<icu::RegexPattern> compilePattern(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), 0, parseError, status));
    assert(U_SUCCESS(status) && compiled && "the variable patterns are fixed and valid");
    return compiled;
}

// Compiled once; a compiled pattern is safe to share between threads, its matchers are not.
const icu::RegexPattern& placeholderPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = compilePattern(u"\\{\\{\\s*([A-Za-z_]\\w*)");
    return *pattern;
}

const icu::RegexPattern& bareNamePattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = compilePattern(u"^[A-Za-z_]\\w*$");
    return *pattern;
}

void collectFromString(const std::string& text, std::string_view key,
                       std::unordered_set<std::string>& names) {
    const icu::UnicodeString unicode = toICU(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> placeholders(placeholderPattern().matcher(unicode, status));
    if (U_FAILURE(status) || !placeholders) return;
    while (placeholders->find(status) && U_SUCCESS(status)) {
        const icu::UnicodeString name = placeholders->group(1, status);
        if (U_FAILURE(status)) return;
        names.insert(lowercased(fromICU(name)));
    }
    if (lowercased(key).find("variable") == std::string::npos) return;
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> bare(bareNamePattern().matcher(unicode, status));
    if (U_SUCCESS(status) && bare && bare->find(status) && U_SUCCESS(status)) names.insert(lowercased(text));
}

void collectNames(const JSONValue& value, std::string_view key, std::unordered_set<std::string>& names) {
    if (const std::string* text = value.asString()) {
        collectFromString(*text, key, names);
    } else if (const JSONObject* object = value.asObject()) {
        for (const auto& [member, inner] : *object)
            collectNames(inner, member, names);
    } else if (const JSONValue::Array* array = value.asArray()) {
        // An array does not hand its key on: a bare name in a list is not taken for a variable.
        for (const JSONValue& element : *array)
            collectNames(element, "", names);
    }
}

// Every step at and below the given ones, each child list read under its own key. A step holding both
// an "activities" and a "children" array thus contributes both lists, as the import carries both.
void appendAllSteps(const JSONObject& step, std::vector<const JSONObject*>& out) {
    out.push_back(&step);
    for (std::string_view key : Activity::childKeys) {
        const JSONValue* list = step.find(key);
        if (!list || !list->isArray()) continue;
        for (const JSONValue& element : *list->asArray()) {
            if (const JSONObject* child = element.asObject()) appendAllSteps(*child, out);
        }
    }
}

bool isSecure(const JSONObject& variable) {
    const JSONValue* flag = variable.find("isSecure");
    return flag && flag->boolValue() == true;
}

std::optional<std::string> groupIdOf(const JSONObject& step) {
    return textMember(step, "visualGroupId");
}

// Gives the step and everything below it fresh ids and maps its group through the import's record.
// Each child list is rewritten under its own key, so a "children" array beside an "activities" array
// keeps its own steps.
JSONObject reidentified(const JSONObject& original, const std::map<std::string, std::string>& groupIds) {
    JSONObject step = Activity(original).raw();
    step.set("id", makeHexID());
    if (auto groupId = groupIdOf(step)) {
        auto mapped = groupIds.find(*groupId);
        if (mapped == groupIds.end()) throw VisualGroupError("Group definition is missing.");
        step.set("visualGroupId", mapped->second);
    }
    for (std::string_view key : Activity::childKeys) {
        JSONValue* list = step.find(key);
        if (!list || !list->isArray()) continue;
        JSONValue::Array children;
        for (const JSONValue& element : *list->asArray()) {
            if (const JSONObject* child = element.asObject())
                children.emplace_back(reidentified(*child, groupIds));
        }
        *list = JSONValue(std::move(children));
    }
    return step;
}

// Checks each imported group in order, as a depth count from each group up its chain would: a chain
// that runs into a cycle reports the cycle, otherwise a depth above the maximum is refused. Ids are
// unique and every parent exists by now.
void checkImportedDepths(const std::vector<VisualGroup>& groups, int maximumDepth) {
    const GroupGraph graph(groups);
    DepthTable depths(graph);
    for (const VisualGroup& group : groups) {
        const DepthTable::Outcome outcome = depths.depth(group.id);
        if (outcome.error) throw VisualGroupError(outcome.error);
        if (outcome.depth > maximumDepth)
            throw VisualGroupError("Imported group exceeds maximum depth. Increase it in Settings.");
    }
}

} // namespace

std::string Workflow::exportGroup(std::string_view groupId) const {
    const std::optional<VisualGroup> exported = group(groupId);
    if (!exported) throw VisualGroupError("Group is missing.");

    const GroupGraph graph(visualGroups());
    ChainMarks members(graph, groupId);
    StepList steps;
    for (Activity& step : scope(groupId)) {
        if (members.contains(step.visualGroupId())) steps.push_back(std::move(step));
    }
    if (steps.empty()) throw VisualGroupError("Group is empty.");

    std::vector<const JSONObject*> everyStep;
    for (const Activity& step : steps)
        appendAllSteps(step.raw(), everyStep);

    std::unordered_set<std::string> names;
    for (const JSONObject* step : everyStep) {
        if (const JSONValue* properties = step->find("properties"); properties && properties->isObject())
            collectNames(*properties, "", names);
    }
    JSONValue::Array variables;
    if (const JSONValue* declared = raw.find("variables"); declared && declared->isArray()) {
        for (const JSONValue& element : *declared->asArray()) {
            const JSONObject* object = element.asObject();
            if (!object) continue;
            auto name = textMember(*object, "name");
            if (!name || !names.contains(lowercased(*name))) continue;
            JSONObject copy = *object;
            // A group file is made to be passed on: secure values stay in this document.
            if (isSecure(copy)) {
                copy.erase("value");
                copy.erase("defaultValue");
                copy.erase("default");
            }
            variables.emplace_back(std::move(copy));
        }
    }

    // Each chain is followed up to the exported group. A walk also stops at an id that an earlier walk
    // took: from there on that walk took everything up to the exported group already, so each group is
    // visited once however many steps share a long chain.
    std::unordered_set<std::string> groupIds;
    const std::string exportedId(groupId);
    for (const JSONObject* step : everyStep) {
        std::optional<std::string> at = groupIdOf(*step);
        while (at && *at != exportedId && groupIds.insert(*at).second) {
            const std::string* parent = graph.next(*at);
            at = parent ? std::optional<std::string>(*parent) : std::nullopt;
        }
    }
    groupIds.insert(exportedId);
    std::vector<VisualGroup> exportedGroups;
    for (const VisualGroup& candidate : graph.groups()) {
        if (!groupIds.contains(candidate.id)) continue;
        exportedGroups.push_back(candidate);
        if (candidate.id == groupId) exportedGroups.back().parentId.reset();
    }

    Workflow file(exported->name, std::move(steps));
    file.raw.set("format", std::string(VisualGroups::fileFormat));
    file.raw.set("variables", std::move(variables));
    file.setGroups(exportedGroups);
    JSONObject object = file.raw;
    JSONValue::Array stepObjects;
    for (const Activity& step : file.activities)
        stepObjects.emplace_back(step.raw());
    object.set("activities", std::move(stepObjects));
    return JSONValue(std::move(object)).encoded(true);
}

Workflow Workflow::decodeGroupFile(std::string_view bytes) {
    JSONValue value = JSONValue::parse(bytes);
    const JSONValue* marker = value["format"];
    if (!marker || marker->stringValue() != VisualGroups::fileFormat)
        throw VisualGroupError("Choose an exported Vantrel group file.");
    Workflow file = fromJSON(std::move(value));
    file.raw.set("format", std::string(VisualGroups::fileFormat));
    return file;
}

std::vector<std::string> Workflow::missingVariables(const Workflow& file) const {
    std::unordered_set<std::string> known;
    if (const JSONValue* declared = raw.find("variables"); declared && declared->isArray()) {
        for (const JSONValue& element : *declared->asArray()) {
            if (const JSONObject* object = element.asObject()) {
                if (auto name = textMember(*object, "name")) known.insert(lowercased(*name));
            }
        }
    }
    std::vector<std::string> missing;
    std::unordered_set<std::string> listed;
    const JSONValue* offered = file.raw.find("variables");
    if (!offered || !offered->isArray()) return missing;
    for (const JSONValue& element : *offered->asArray()) {
        const JSONObject* object = element.asObject();
        if (!object) continue;
        auto name = textMember(*object, "name");
        if (!name || name->empty() || known.contains(lowercased(*name))) continue;
        if (listed.insert(*name).second) missing.push_back(std::move(*name));
    }
    return missing;
}

void Workflow::importGroup(const Workflow& file, bool createMissing, int maximumDepth) {
    // Every check runs before anything is committed, so a failure leaves this document as it was.
    JSONValue::Array newVariables;
    const JSONValue* declared = raw.find("variables");
    const JSONValue::Array* ownVariables = declared ? declared->asArray() : nullptr;
    // The first own variable of each name, letter case ignored.
    std::unordered_map<std::string, const JSONObject*> ownByName;
    for (std::size_t i = 0; ownVariables && i < ownVariables->size(); ++i) {
        const JSONObject* object = (*ownVariables)[i].asObject();
        if (!object) continue;
        if (auto ownName = textMember(*object, "name")) ownByName.emplace(lowercased(*ownName), object);
    }
    if (const JSONValue* offered = file.raw.find("variables"); offered && offered->isArray()) {
        for (const JSONValue& element : *offered->asArray()) {
            const JSONObject* imported = element.asObject();
            std::optional<std::string> name = imported ? textMember(*imported, "name") : std::nullopt;
            if (!imported || imported->empty() || !name || name->empty())
                throw VisualGroupError("Imported variable has no name.");

            const auto found = ownByName.find(lowercased(*name));
            if (found == ownByName.end()) {
                JSONObject added = *imported;
                added.set("id", makeHexID());
                newVariables.emplace_back(std::move(added));
                continue;
            }
            auto reading = [](const JSONObject& variable, std::string_view key, std::string_view fallback) {
                const JSONValue* value = variable.find(key);
                return value ? plainText(*value) : std::string(fallback);
            };
            const JSONObject* existing = found->second;
            const bool secure = isSecure(*imported);
            bool same = reading(*imported, "type", "string") == reading(*existing, "type", "string") &&
                        secure == isSecure(*existing);
            // Secure values are not carried in group files, so only their type and flag can agree.
            if (same && !secure) same = reading(*imported, "value", "") == reading(*existing, "value", "");
            if (!same)
                throw VisualGroupError("Variable conflict: " + *name +
                                       ". Rename it before importing this group.");
        }
    }

    const JSONValue* groupList = file.raw.find("visualGroups");
    if (!groupList || !groupList->isArray()) throw VisualGroupError("Group definitions are missing.");
    std::vector<VisualGroup> groups = file.visualGroups();
    std::map<std::string, std::string> freshIds;
    for (VisualGroup& group : groups) {
        std::string fresh = makeHexID();
        if (!freshIds.emplace(group.id, std::move(fresh)).second)
            throw VisualGroupError("Duplicate group ID.");
        if (!VisualGroups::isPaletteColor(group.color)) group.color = std::string(VisualGroups::defaultColor);
    }
    for (VisualGroup& group : groups) {
        group.id = freshIds.at(group.id);
        if (!group.parentId) continue;
        auto parent = freshIds.find(*group.parentId);
        if (parent == freshIds.end()) throw VisualGroupError("Group parent is missing.");
        group.parentId = parent->second;
    }

    checkImportedDepths(groups, maximumDepth);

    StepList steps;
    steps.reserve(file.activities.size());
    for (const Activity& step : file.activities)
        steps.emplace_back(reidentified(step.raw(), freshIds));

    if (createMissing && !newVariables.empty()) {
        JSONValue::Array variables = ownVariables ? *ownVariables : JSONValue::Array{};
        for (JSONValue& added : newVariables)
            variables.push_back(std::move(added));
        raw.set("variables", std::move(variables));
    }
    std::vector<VisualGroup> merged = visualGroups();
    merged.insert(merged.end(), groups.begin(), groups.end());
    setGroups(merged);
    activities.insert(activities.end(), std::make_move_iterator(steps.begin()),
                      std::make_move_iterator(steps.end()));
}

Workflow readGroupFile(std::string_view path) {
    std::optional<std::string> bytes = readRegularFile(path, kMaxGroupFileBytes);
    if (!bytes) throw VisualGroupError("Choose an exported Vantrel group file.");
    if (bytes->size() > kMaxGroupFileBytes) throw VisualGroupError("Group file exceeds 5 MiB.");
    return Workflow::decodeGroupFile(*bytes);
}

} // namespace vantrel
