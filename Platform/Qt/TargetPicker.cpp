// Platform/Qt/TargetPicker.cpp: a pick: the keyboard grab, the outline bars, the poll and the ending.
#include "Platform/Qt/TargetPicker.h"

#include "Platform/Qt/KeyboardGrab.h"
#include "Platform/Qt/PickerHitTester.h"
#include "Platform/Qt/TargetPickerHint.h"
#include "VantrelCore/Support/MainQueue.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtWidgets/QWidget>
#include <unistd.h>

#include <cmath>
#include <utility>

namespace vantrel {

namespace {

std::unique_ptr<QWidget> makeEdgeWindow() {
    auto edge = std::make_unique<QWidget>(
        nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                     Qt::X11BypassWindowManagerHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    edge->setObjectName(QStringLiteral("pickerOutlineEdge"));
    edge->setAttribute(Qt::WA_ShowWithoutActivating);
    edge->setFocusPolicy(Qt::NoFocus);
    edge->setAutoFillBackground(true);
    QPalette colors = edge->palette();
    colors.setColor(QPalette::Window, fixedAccent());
    edge->setPalette(colors);
    return edge;
}

QRect pixelRect(const Rect& rect) {
    const int left = static_cast<int>(std::floor(rect.x));
    const int top = static_cast<int>(std::floor(rect.y));
    const int right = static_cast<int>(std::ceil(rect.maxX()));
    const int bottom = static_cast<int>(std::ceil(rect.maxY()));
    return QRect(left, top, std::max(1, right - left), std::max(1, bottom - top));
}

} // namespace

TargetPicker::TargetPicker(AXInspector inspector, MainQueue& mainQueue, std::optional<std::int32_t> ownPid)
    : m_inspector(inspector)
    , m_state(ownPid.value_or(static_cast<std::int32_t>(::getpid())))
    , m_timer(new QTimer(this))
    , m_mainQueue(mainQueue) {
    m_timer->setInterval(kPollInterval);
    connect(m_timer, &QTimer::timeout, this, &TargetPicker::pollOnce);
}

TargetPicker::~TargetPicker() {
    // The worker goes first, so no answer is posted to a picker being destroyed; then the keyboard and
    // the windows, whatever state the pick is in. The completion is dropped uncalled.
    m_hitTester.reset();
    putAway();
}

void TargetPicker::pick(Completion completion) {
    m_state.start(std::move(completion));
    if (!m_hitTester) {
        const AXInspector inspector = m_inspector;
        m_hitTester = std::make_unique<PickerHitTester>(
            [inspector](Point at) { return inspector.snapshot(at); }, m_mainQueue,
            m_guard.bind([](TargetPicker& picker, std::uint64_t answered,
                            std::optional<ElementSnapshot> hit) { picker.takeHit(answered, hit); }));
    }
    if (!m_grab) {
        m_grab = std::make_unique<KeyboardGrab>(m_mainQueue);
        connect(m_grab.get(), &KeyboardGrab::keyPressed, this, &TargetPicker::pressKey);
    }
    // Without the keyboard the pick would run while keys reach other applications; it ends instead,
    // after `pick` has returned, as every other ending does.
    if (!m_grab->take()) {
        std::function<void()> report = m_state.finish(std::nullopt);
        putAway();
        m_mainQueue.async(m_guard.bind([report = std::move(report)](TargetPicker&) { report(); }));
        return;
    }
    for (auto& edge : m_edges)
        edge = makeEdgeWindow();
    TargetPickerHint::show();
    m_timer->start();
}

void TargetPicker::pollOnce() {
    if (!m_state.isPicking()) return;
    const QPoint pointer = QCursor::pos();
    m_hitTester->request(m_state.pickNumber(),
                         Point{static_cast<double>(pointer.x()), static_cast<double>(pointer.y())});
}

void TargetPicker::takeHit(std::uint64_t pick, const std::optional<ElementSnapshot>& hit) {
    const std::optional<OutlineBars> bars = m_state.takeHit(pick, hit);
    if (!bars) return;
    const std::array<Rect, 4> frames{bars->top, bars->bottom, bars->left, bars->right};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QWidget* edge = m_edges[i].get();
        if (edge == nullptr) continue;
        edge->setGeometry(pixelRect(frames[i]));
        edge->show();
        edge->raise();
    }
    Q_EMIT outlineMoved();
}

void TargetPicker::pressKey(std::uint32_t keysym) {
    if (auto result = m_state.keyResult(pickerKeyAction(keysym))) finish(std::move(*result));
}

void TargetPicker::finish(std::optional<ElementSnapshot> result) {
    std::function<void()> report = m_state.finish(std::move(result));
    putAway();
    if (report) report();
}

void TargetPicker::putAway() {
    m_timer->stop();
    if (m_grab) m_grab->release();
    for (auto& edge : m_edges)
        edge.reset();
    TargetPickerHint::hide();
}

std::array<QWidget*, 4> TargetPicker::edgeWindows() const {
    return {m_edges[0].get(), m_edges[1].get(), m_edges[2].get(), m_edges[3].get()};
}

QWidget* TargetPicker::keyWindow() const {
    return m_grab && m_grab->isHeld() ? m_grab->window() : nullptr;
}

} // namespace vantrel
