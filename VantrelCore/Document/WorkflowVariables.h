// Document/WorkflowVariables.h: a declared variable as the editor sees it.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel {

/// One declared variable: its key, its name and its current value as text. The operations that read
/// and change the "variables" array are members of `Workflow`.
struct WorkflowVariable {
    std::string id;
    std::string name;
    std::string value;

    friend bool operator==(const WorkflowVariable&, const WorkflowVariable&) = default;
    /// Covers the three fields; agrees with equality.
    [[nodiscard]] std::size_t hash() const;
};

} // namespace vantrel
