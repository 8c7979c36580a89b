// Support/UUID.h: fresh random identifiers in the two forms the documents use.
#pragma once

#include <string>

namespace vantrel {

/// A random (version 4) UUID as 36 lower-case characters with dashes (8-4-4-4-12): step ids.
[[nodiscard]] std::string makeUUID();
/// A random (version 4) UUID as 32 lower-case hexadecimal digits: variable, group and imported-step ids.
[[nodiscard]] std::string makeHexID();

} // namespace vantrel
