// Document/Workflow.h: a workflow document and its file format.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Document/VisualGroups.h"
#include "VantrelCore/Document/WorkflowVariables.h"

#include <cstddef>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The bytes are JSON but not a workflow document.
struct WorkflowLoadError : std::runtime_error {
    WorkflowLoadError()
        : std::runtime_error("The file is not an Orvo Vantrel workflow.") {}
};

/// One workflow document: every top-level member except the step list in `raw`, the steps in
/// `activities`. Members the system does not know survive a load and a save.
struct Workflow {
    static constexpr std::string_view format = "orvo-vantrel-workflow";

    JSONObject raw;
    std::vector<Activity> activities;

    /// A new document: "format", "version" 1, "name" and an empty "variables" array.
    explicit Workflow(std::string_view name = "Untitled", std::vector<Activity> activities = {});

    /// "name" as text, or "Untitled".
    [[nodiscard]] std::string name() const;
    void setName(std::string_view name);

    /// The workflow file's bytes: pretty-printed, sorted keys. Throws JSONEncodeError for a
    /// non-finite number; the document is not changed.
    [[nodiscard]] std::string encoded() const;
    /// Reads a workflow file. Throws JSONParseError for invalid JSON, WorkflowLoadError otherwise.
    [[nodiscard]] static Workflow decode(std::string_view bytes);

    /// Reads an already parsed workflow file; throws WorkflowLoadError as `decode`.
    [[nodiscard]] static Workflow fromJSON(JSONValue value);

    /// Encodes and writes the file atomically; throws JSONEncodeError or std::system_error.
    void save(std::string_view path) const;

    // Declared variables: the "variables" array, read tolerantly and changed in place.

    /// The declared variables with a name, in array order, with their current text values.
    [[nodiscard]] std::vector<WorkflowVariable> variables() const;
    /// Sets the value of the first variable with the name (letter case ignored), or appends a new
    /// string variable with a fresh id.
    void setVariable(std::string_view name, std::string_view value);
    /// Changes the first variable with the key ("id", else "name"); an unknown key changes nothing.
    void updateVariable(std::string_view id, std::optional<std::string_view> name,
                        std::optional<std::string_view> value);
    /// Removes every variable with the key; "variables" is written even when nothing matched.
    void removeVariable(std::string_view id);
    /// Gives the `index`-th variable of `variables()` a fresh 32-digit hexadecimal "id" when its entry
    /// stores none, so that later edits address that entry alone (two entries without an id may share
    /// a name, and a rename would change the key an entry is found by). Returns the entry's id, stored
    /// or new; nothing, with the document unchanged, when `variables()` has no such entry.
    std::optional<std::string> identifyVariable(std::size_t index);
    /// The declared names followed by the new names of top-level "set_variable" steps.
    [[nodiscard]] std::vector<std::string> variableNames() const;

    // Visual groups: "visualGroups" and each step's "visualGroupId". Editing operations check
    // everything before they change anything.

    /// The groups with a text id, in document order; nothing is validated.
    [[nodiscard]] std::vector<VisualGroup> visualGroups() const;
    /// The first group with the id; nothing for no id.
    [[nodiscard]] std::optional<VisualGroup> group(std::optional<std::string_view> id) const;
    /// The id followed by its ancestors, stopping at a repeat or an unknown id.
    [[nodiscard]] std::vector<std::string> groupChain(std::optional<std::string_view> id) const;
    /// Number of groups in the chain (0 for no id). Throws VisualGroupError for a cycle or a missing group.
    [[nodiscard]] int groupDepth(std::optional<std::string_view> id) const;
    /// True when the group is in the chain of the step's "visualGroupId".
    [[nodiscard]] bool belongs(const Activity& step, std::string_view groupId) const;
    /// A copy of the step list that holds the step; empty when none does.
    [[nodiscard]] std::vector<Activity> siblings(std::string_view stepId) const;
    /// A copy of the step list that holds the group's members; empty when none does.
    [[nodiscard]] std::vector<Activity> scope(std::string_view groupId) const;
    /// Groups the selected steps of one level (and fully selected subgroups) into a new group under
    /// `parent`. Throws VisualGroupError; the document is then unchanged.
    VisualGroup createGroup(const std::set<std::string>& ids, std::optional<std::string_view> parent,
                            int maximumDepth);
    /// Moves the group's steps and subgroups up into its parent and removes it; unknown id: no-op.
    void ungroup(std::string_view groupId);
    /// Trims blanks and keeps 120 characters; a blank name changes nothing.
    void renameGroup(std::string_view groupId, std::string_view name);
    /// Sets a palette colour; any other text changes nothing.
    void setGroupColor(std::string_view groupId, std::string_view color);

    // Group files.

    /// The group file of the group: its steps, subgroups and the variables they use (secure values
    /// left out). Throws VisualGroupError or JSONEncodeError; the document is not changed.
    [[nodiscard]] std::string exportGroup(std::string_view groupId) const;
    /// Reads group-file bytes. Throws JSONParseError, VisualGroupError or WorkflowLoadError.
    [[nodiscard]] static Workflow decodeGroupFile(std::string_view bytes);
    /// Names of the file's variables that this document does not declare (letter case ignored).
    [[nodiscard]] std::vector<std::string> missingVariables(const Workflow& file) const;
    /// Adds the file's groups and steps with fresh ids at the end, and its missing variables when
    /// `createMissing`. Throws VisualGroupError; every check runs before anything is changed.
    void importGroup(const Workflow& file, bool createMissing, int maximumDepth);

    friend bool operator==(const Workflow& a, const Workflow& b) = default;
    /// Over `raw`, the number of steps and each step's raw object in order; agrees with equality.
    [[nodiscard]] std::size_t hash() const;

private:
    /// Replaces "visualGroups" with the groups' normalised objects.
    void setGroups(const std::vector<VisualGroup>& groups);
};

} // namespace vantrel
