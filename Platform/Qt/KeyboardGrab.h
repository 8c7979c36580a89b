// Platform/Qt/KeyboardGrab.h: every key of the display for the program alone, while a pick runs.
#pragma once

#include "VantrelCore/Support/LifetimeGuard.h"

#include <QtCore/QAbstractNativeEventFilter>
#include <QtCore/QObject>

#include <cstdint>
#include <memory>

class QWidget;

namespace vantrel {

class MainQueue;

/// A tiny, invisible override-redirect window of the program that takes the X keyboard grab, so every
/// key pressed goes to it and none reaches another application or another window of the program. Key
/// presses and releases on it are consumed before Qt sees them; each press is reported by its key
/// symbol (group 0, level 0) through `keyPressed`, queued on the main queue, so a handler may release or
/// delete the grab; a press still queued when its grab is released is dropped.
/// The grab is released by `release` and by destruction. Thread: GUI thread.
class KeyboardGrab : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT

public:
    /// `mainQueue` outlives the grab.
    explicit KeyboardGrab(MainQueue& mainQueue);
    ~KeyboardGrab() override;
    KeyboardGrab(const KeyboardGrab&) = delete;
    KeyboardGrab& operator=(const KeyboardGrab&) = delete;

    /// Shows the window and takes the grab. False, with nothing left shown or grabbed, when the program
    /// is not on an X display or the server refuses (another client holds the keyboard).
    [[nodiscard]] bool take();
    /// Lets the keyboard go and hides the window; nothing when not held.
    void release();
    [[nodiscard]] bool isHeld() const { return m_held; }
    /// The grab window, or null before the first `take`.
    [[nodiscard]] QWidget* window() const { return m_window.get(); }

Q_SIGNALS:
    void keyPressed(std::uint32_t keysym);

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    MainQueue& m_mainQueue;
    std::unique_ptr<QWidget> m_window;
    bool m_held = false;
    std::uint64_t m_grabs = 0; // grabs taken so far
    LifetimeGuard<KeyboardGrab> m_guard{*this};
};

} // namespace vantrel
