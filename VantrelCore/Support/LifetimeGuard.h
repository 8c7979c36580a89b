// Support/LifetimeGuard.h: work handed on for later that reaches its owner only while the owner lives.
#pragma once

#include <memory>
#include <utility>

namespace vantrel {

/// The one guard of work that may run after its owner is gone: work queued for the GUI thread, a
/// worker's answer, a callback a service keeps. The owner holds a guard; `bind` wraps a function of
/// the owner so that a call made once the owner is gone does nothing. Made, destroyed and checked on
/// the owner's thread, so the check never races the owner's end; the wrapped work may be moved and
/// queued on any thread. `bind` itself runs on the owner's thread, or while the owner is sure to live.
template <class Owner> class LifetimeGuard {
public:
    explicit LifetimeGuard(Owner& owner)
        : m_owner(std::make_shared<Owner*>(&owner)) {}
    LifetimeGuard(const LifetimeGuard&) = delete;
    LifetimeGuard& operator=(const LifetimeGuard&) = delete;

    /// A function that calls `work(owner, arguments...)` while the owner lives, and nothing after.
    template <class Work> [[nodiscard]] auto bind(Work work) const {
        return [owner = std::weak_ptr<Owner*>(m_owner), work = std::move(work)](auto&&... arguments) {
            if (const std::shared_ptr<Owner*> alive = owner.lock())
                work(**alive, std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    std::shared_ptr<Owner*> m_owner;
};

} // namespace vantrel
