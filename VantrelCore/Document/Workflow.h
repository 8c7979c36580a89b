// Document/Workflow.h: a workflow document and its file format.
#pragma once

#include "VantrelCore/Document/Activity.h"
#include "VantrelCore/Document/JSONValue.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// The bytes are JSON but not a workflow document.
struct WorkflowLoadError : std::runtime_error {
    WorkflowLoadError() : std::runtime_error("The file is not an Orvo Vantrel workflow.") {}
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

    /// Encodes and writes the file atomically; throws JSONEncodeError or std::system_error.
    void save(std::string_view path) const;

    friend bool operator==(const Workflow& a, const Workflow& b) = default;
};

}  // namespace vantrel
