// Platform/Qt/TargetPicker.h: lets the user choose an element of another application by pointing at it.
#pragma once

#include "Platform/AXInspector.h"
#include "Platform/Qt/TargetPickerLogic.h"
#include "VantrelCore/Support/LifetimeGuard.h"

#include <QtCore/QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

namespace vantrel {

class KeyboardGrab;
class MainQueue;
class PickerHitTester;

/// The target picker. During a pick the program holds the keyboard (so no key reaches any application,
/// itself included), an accent outline of four click-through bars follows the element under the
/// pointer, and the hint panel explains the keys. Every 0.12 s the pointer is read and the element at
/// that point asked for on the picker's worker; the answer moves the outline unless it is no element,
/// one of the program's own, or one without a frame. Space, Return or the keypad's Enter confirm the
/// element last found, Esc cancels, other keys do nothing. The completion runs once, on the GUI thread,
/// after the windows are gone and the keyboard released. A pick that cannot take the keyboard (no X
/// display, another client holding it) ends at once with nothing. Destroying the picker during a pick
/// releases everything and drops the completion uncalled. Thread: GUI thread.
class TargetPicker : public QObject {
    Q_OBJECT

public:
    using Completion = PickerState::Completion;
    static constexpr std::chrono::milliseconds kPollInterval{120};

    /// An idle picker that asks `inspector` for elements and hands its later work to the GUI thread
    /// through `mainQueue`, which outlives it; `ownPid` is the program's own process, whose elements
    /// are never picked (the current process when not given).
    TargetPicker(AXInspector inspector, MainQueue& mainQueue,
                 std::optional<std::int32_t> ownPid = std::nullopt);
    ~TargetPicker() override;
    TargetPicker(const TargetPicker&) = delete;
    TargetPicker& operator=(const TargetPicker&) = delete;

    /// Starts a pick; `completion` receives the picked element's snapshot, or nothing when the pick was
    /// cancelled or could not start. Not to be called while a pick runs (the running pick's completion
    /// would be dropped).
    void pick(Completion completion);
    [[nodiscard]] bool isPicking() const { return m_state.isPicking(); }
    /// The element last found under the pointer during this pick.
    [[nodiscard]] const std::optional<ElementSnapshot>& current() const { return m_state.current(); }

    /// One tick of the poll: reads the pointer and hands the point to the worker. The timer calls it;
    /// public so the tick's cost can be measured.
    void pollOnce();
    /// The outline's four windows (top, bottom, left, right) during a pick; nulls otherwise.
    [[nodiscard]] std::array<QWidget*, 4> edgeWindows() const;
    /// The window that holds the keyboard during a pick, or null.
    [[nodiscard]] QWidget* keyWindow() const;

Q_SIGNALS:
    /// The outline has moved onto a newly found element.
    void outlineMoved();

private:
    void takeHit(std::uint64_t pick, const std::optional<ElementSnapshot>& hit);
    void pressKey(std::uint32_t keysym);
    void finish(std::optional<ElementSnapshot> result);
    void putAway();

    AXInspector m_inspector;
    PickerState m_state;
    std::unique_ptr<KeyboardGrab> m_grab;
    std::array<std::unique_ptr<QWidget>, 4> m_edges;
    QTimer* m_timer = nullptr; // child; running only during a pick
    std::unique_ptr<PickerHitTester> m_hitTester;
    MainQueue& m_mainQueue;
    LifetimeGuard<TargetPicker> m_guard{*this}; // answers and endings queued for later
};

} // namespace vantrel
