// Document/Activity.h: one workflow step, held as its raw JSON object.
#pragma once

#include "VantrelCore/Document/JSONValue.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// One step of a workflow. Every accessor reads or writes the raw object, so members the system does
/// not know survive a load, an edit and a save. Container steps hold further steps in child lists.
/// A plain value: copies share the raw object until one of them changes (copy on write), so a
/// stored workflow and the undo snapshots of it hold each unchanged step once.
/// Thread: any; distinct copies may be used on distinct threads.
class Activity {
public:
    /// The child-list keys, in the order that governs every walk over child lists.
    static constexpr std::array<std::string_view, 6> childKeys = {"activities", "children", "thenBranch",
                                                                  "elseBranch", "tryBlock", "catchBlock"};

    /// Wraps an object and normalises it: a missing, empty or non-scalar "id" becomes a fresh step id;
    /// a missing or non-object "properties" becomes an empty object.
    explicit Activity(JSONObject raw = {});
    /// A new step with exactly "id" (fresh), "type", "name" and "properties".
    Activity(std::string_view type, std::string_view name, JSONObject properties);

    /// The whole object (an empty one in a moved-from step). A reference into it lasts until this
    /// step is changed or destroyed.
    [[nodiscard]] const JSONObject& raw() const { return m_raw ? *m_raw : emptyRaw(); }
    /// Replaces the whole object, with no normalisation.
    void setRaw(JSONObject raw);

    [[nodiscard]] std::string id() const;
    [[nodiscard]] std::string type() const;
    [[nodiscard]] std::string name() const;
    void setName(std::string_view name);

    /// "properties" when it is an object, else an empty object.
    [[nodiscard]] JSONObject properties() const;
    void setProperties(JSONObject properties);

    /// Property read: inside "properties" first, then at the top level; nullptr when absent in both.
    /// JSON null is returned as a value here; the step readers treat it as absent.
    [[nodiscard]] const JSONValue* property(std::string_view key) const;
    /// Property write into "properties" (created when missing); no value removes the key there.
    /// The top level is never written.
    void setProperty(std::string_view key, std::optional<JSONValue> value);

    /// Disabled when "isDisabled" is truthy; else the truth of the older "enabled" member; else enabled.
    [[nodiscard]] bool enabled() const;
    /// Removes "enabled"; enabling removes "isDisabled", disabling sets it to true.
    void setEnabled(bool enabled);

    /// The visual group of the step: the text reading of its own "visualGroupId" member (not a
    /// property); nothing when missing or an object, an array or null.
    [[nodiscard]] std::optional<std::string> visualGroupId() const;
    /// Stores the id as a string; nothing removes the member.
    void setVisualGroupId(std::optional<std::string_view> groupId);

    /// The child-list keys whose top-level value is an array, in `childKeys` order.
    [[nodiscard]] std::vector<std::string_view> presentChildKeys() const;
    /// "activities" array, else "children" array, else "scope"."activities"; objects only, normalised.
    [[nodiscard]] std::vector<Activity> scopeChildren() const;
    /// For "children" the scope children; for any other key the objects of the array under the key.
    [[nodiscard]] std::vector<Activity> children(std::string_view key) const;
    /// Stores the steps' raw objects under the key; "children" goes to "activities" when the step has
    /// no "children" member and an "activities" array.
    void setChildren(std::string_view key, const std::vector<Activity>& steps);

    /// A copy of the step and every nested step in its child lists with fresh ids.
    [[nodiscard]] Activity duplicated() const;

    friend bool operator==(const Activity& a, const Activity& b) { return a.raw() == b.raw(); }
    /// The hash of the raw object, agreeing with equality.
    [[nodiscard]] std::size_t hash() const;

private:
    [[nodiscard]] static const JSONObject& emptyRaw();
    /// The object to change: a copy of its own first when another step still shares it.
    [[nodiscard]] JSONObject& writableRaw();

    // Shared with copies of this step; changed in place only while no copy shares it. Never null
    // except after a move.
    std::shared_ptr<JSONObject> m_raw;
};

} // namespace vantrel
