// Document/GroupFile.h: reading a group file from disk with a size bound.
#pragma once

#include "VantrelCore/Document/Workflow.h"

#include <cstddef>
#include <string_view>

namespace vantrel {

/// Group files are shared between people; anything larger is refused before it is read whole.
inline constexpr std::size_t kMaxGroupFileBytes = 5 * 1024 * 1024;

/// Reads and checks the group file at the path (`Workflow::decodeGroupFile`). A path that is not a
/// readable regular file throws VisualGroupError "Choose an exported Vantrel group file."; a file
/// larger than `kMaxGroupFileBytes` throws VisualGroupError "Group file exceeds 5 MiB.";
/// otherwise throws as `decodeGroupFile`.
[[nodiscard]] Workflow readGroupFile(std::string_view path);

} // namespace vantrel
