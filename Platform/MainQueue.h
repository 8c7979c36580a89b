// Platform/MainQueue.h: work handed to the GUI thread, to run there later.
#pragma once

#include <functional>

namespace vantrel {

/// Runs functions on the GUI thread, later and in the order they were given; never at once, also
/// when given on the GUI thread itself. Thread: any.
class MainQueue {
public:
    MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;
    virtual ~MainQueue() = default;

    virtual void async(std::function<void()> work) = 0;
};

} // namespace vantrel
