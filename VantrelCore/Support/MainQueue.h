// Support/MainQueue.h: the one way work is handed to the GUI thread, to run there later.
#pragma once

#include <functional>

namespace vantrel {

/// Runs functions on the GUI thread, later and in the order they were given; never at once, also
/// when given on the GUI thread itself. The port every layer hands work to the GUI thread through:
/// toolkit-free code and its tests take it by reference; the program's one implementation over Qt is
/// `GuiLink`. Work that must not reach an owner that is gone binds through `LifetimeGuard`. Thread: any.
class MainQueue {
public:
    MainQueue() = default;
    MainQueue(const MainQueue&) = delete;
    MainQueue& operator=(const MainQueue&) = delete;
    virtual ~MainQueue() = default;

    virtual void async(std::function<void()> work) = 0;
};

} // namespace vantrel
