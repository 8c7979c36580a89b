// Platform/InputSource.cpp: what a desktop that holds no keys for the program gives.
#include "Platform/InputSource.h"

namespace vantrel {

ReservedKeys InputSource::reserveKeys(const std::vector<std::uint16_t>&) {
    return {};
}

} // namespace vantrel
