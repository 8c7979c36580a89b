// Platform/Qt/RecordingBarView.cpp: the toolbar's row, body and buttons.
#include "Platform/Qt/RecordingBarView.h"

#include "Widgets/Controls/ColorDot.h"
#include "Widgets/Controls/MutedText.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace vantrel {

namespace {

constexpr int kOuterPadding = 6;
constexpr int kLeadingPadding = 12;
constexpr int kTrailingPadding = 8;
constexpr int kVerticalPadding = 8;
constexpr qreal kBodyRadius = 10;
constexpr int kDotSize = 9;
constexpr int kStatusMinimumWidth = 120;

QString buttonName(RecordingBarAction action) {
    switch (action) {
    case RecordingBarAction::pause:
        return QStringLiteral("pauseButton");
    case RecordingBarAction::text:
        return QStringLiteral("textButton");
    case RecordingBarAction::variable:
        return QStringLiteral("variableButton");
    case RecordingBarAction::wait:
        return QStringLiteral("waitButton");
    case RecordingBarAction::stop:
        return QStringLiteral("stopButton");
    }
    return {};
}

std::function<void()> actionOf(RecordingBarAction action, const RecordingBarActions& actions) {
    switch (action) {
    case RecordingBarAction::pause:
        return actions.onPause;
    case RecordingBarAction::text:
        return actions.onText;
    case RecordingBarAction::variable:
        return actions.onVariable;
    case RecordingBarAction::wait:
        return actions.onWait;
    case RecordingBarAction::stop:
        return actions.onStop;
    }
    return {};
}

} // namespace

RecordingBarView::RecordingBarView(bool paused, int count, std::optional<QString> toast,
                                   RecordingBarActions actions, QWidget* parent)
    : QWidget(parent)
    , m_dotColor(recordingDotColor(paused))
    , m_status(new QLabel(recordingStatusLine(paused, toast), this))
    , m_count(new QLabel(stepCountLine(count), this)) {
    const Palette& palette = darkPalette();
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kOuterPadding + kLeadingPadding, kOuterPadding + kVerticalPadding,
                            kOuterPadding + kTrailingPadding, kOuterPadding + kVerticalPadding);
    row->setSpacing(6);
    row->setSizeConstraint(QLayout::SetFixedSize);

    auto* dot = new ColorDot(m_dotColor, kDotSize, this);
    dot->setObjectName(QStringLiteral("statusDot"));
    row->addWidget(dot, 0, Qt::AlignVCenter);

    auto* block = new QWidget(this);
    block->setMinimumWidth(kStatusMinimumWidth + 4);
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 4, 0);
    lines->setSpacing(1);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(uiFont(13, QFont::Medium));
    setLabelColor(*m_status, palette.text);
    m_count->setObjectName(QStringLiteral("countLine"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(uiFont(11));
    setLabelColor(*m_count, palette.muted);
    lines->addWidget(m_status);
    lines->addWidget(m_count);
    row->addWidget(block, 0, Qt::AlignVCenter);

    for (const RecordingBarButton& shown : recordingBarButtons(paused)) {
        auto* button = new VantrelButton(shown.label, palette, shown.kind, ButtonSize::small, this);
        button->setObjectName(buttonName(shown.action));
        button->setEnabled(shown.enabled);
        button->setToolTip(shown.tooltip);
        if (!shown.symbol.isEmpty()) button->setSymbol(shown.symbol.toStdString());
        // Pointer-only, as a floating toolbar over another application's window should be.
        button->setFocusPolicy(Qt::NoFocus);
        if (auto action = actionOf(shown.action, actions)) {
            connect(button, &VantrelButton::clicked, this, [action = std::move(action)] { action(); });
        }
        m_buttons[static_cast<std::size_t>(shown.action)] = button;
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
}

QString RecordingBarView::statusLine() const {
    return m_status->text();
}

QString RecordingBarView::countLine() const {
    return m_count->text();
}

VantrelButton* RecordingBarView::button(RecordingBarAction action) const {
    return m_buttons[static_cast<std::size_t>(action)];
}

void RecordingBarView::paintEvent(QPaintEvent*) {
    const Palette& palette = darkPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kOuterPadding, kOuterPadding, -kOuterPadding, -kOuterPadding);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.surface);
    painter.drawRoundedRect(body, kBodyRadius, kBodyRadius);
    // The 1-wide border runs along the inside of the body's edge.
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), kBodyRadius - 0.5, kBodyRadius - 0.5);
}

} // namespace vantrel
