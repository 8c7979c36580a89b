// bench/HeapCount.cpp: the replaceable allocation functions of a program that counts its heap.
#include "HeapCount.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::int64_t> g_liveBytes{0};
std::atomic<std::int64_t> g_peakBytes{0};
std::atomic<bool> g_notePeak{false};
} // namespace

namespace vantrel::bench {

std::int64_t liveHeapBytes() {
    return g_liveBytes.load();
}

void startHeapPeak() {
    g_peakBytes = g_liveBytes.load();
    g_notePeak = true;
}

std::int64_t stopHeapPeak() {
    g_notePeak = false;
    return g_peakBytes.load();
}

} // namespace vantrel::bench

void* operator new(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
    const std::int64_t live = g_liveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (g_notePeak.load(std::memory_order_relaxed)) {
        std::int64_t peak = g_peakBytes.load(std::memory_order_relaxed);
        while (live > peak && !g_peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
        }
    }
    return block;
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* block) noexcept {
    if (!block) return;
    g_liveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}
void operator delete[](void* block) noexcept {
    operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept {
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    operator delete(block);
}
