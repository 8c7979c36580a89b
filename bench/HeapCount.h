// bench/HeapCount.h: the live heap bytes of a benchmark program, counted by its own operator new.
#pragma once

#include <cstdint>

namespace vantrel::bench {

// A program that links HeapCount.cpp counts every allocation of every thread through it, so a
// benchmark can measure exactly what a structure holds rather than what the allocator keeps.

/// The bytes allocated and not yet freed.
[[nodiscard]] std::int64_t liveHeapBytes();
/// Starts noting the highest live bytes, from the live bytes now.
void startHeapPeak();
/// Stops noting; gives the highest live bytes since `startHeapPeak`.
std::int64_t stopHeapPeak();

} // namespace vantrel::bench
