// Views/Shell/HeaderControls.cpp: the readiness pill, the theme button and the hover-help button.
#include "Views/Shell/HeaderControls.h"

#include "App/AppModel.h"
#include "App/Settings.h"
#include "Views/Shell/HeaderLogic.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Theme/ThemeFonts.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtGui/QPainter>

namespace vantrel {
namespace {

constexpr int kDot = 8;
constexpr int kPillSpacing = 8;
constexpr int kPillTrailing = 16;
constexpr int kHelpSquare = 34;
constexpr int kHelpTrailing = 5;

} // namespace

ReadinessPill::ReadinessPill(AppModel& model, const ViewContext& context, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_context(context) {
    setFont(uiFont(12));
    setCursor(Qt::PointingHandCursor);
    connect(&model, &AppModel::permissionsChanged, this, &ReadinessPill::refresh);
    connect(&context, &ViewContext::paletteChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (readinessPill(m_model.permissionsReady()).opensSettings) m_model.setShowSettings(true);
    });
    refresh();
}

void ReadinessPill::refresh() {
    const auto pill = readinessPill(m_model.permissionsReady());
    setText(QString::fromStdString(pill.text));
    setToolTip(QString::fromStdString(pill.tooltip));
    setAccessibleName(text());
    updateGeometry();
    update();
}

QColor ReadinessPill::dotColor() const {
    return m_model.permissionsReady() ? readyColor() : attentionColor();
}

QSize ReadinessPill::sizeHint() const {
    return {kDot + kPillSpacing + fontMetrics().horizontalAdvance(text()) + kPillTrailing,
            std::max(kDot, fontMetrics().height())};
}

void ReadinessPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor());
    painter.drawEllipse(QRectF(0, (height() - kDot) / 2.0, kDot, kDot));
    painter.setPen(m_context.palette().text);
    painter.setFont(font());
    painter.drawText(QRect(kDot + kPillSpacing, 0, width() - kDot - kPillSpacing - kPillTrailing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

ThemeButton::ThemeButton(ViewContext& context, QWidget* parent)
    : IconButton("sun.max", QString(), context.palette(), 36, 15, std::nullopt, parent)
    , m_context(context) {
    connect(&context, &ViewContext::themeChanged, this, &ThemeButton::refresh);
    connect(&context, &ViewContext::paletteChanged, this, [this] { setViewPalette(m_context.palette()); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        const Settings& settings = m_context.settings();
        m_context.setTheme(
            themeToggle(m_context.theme(), settings.darkTheme(), settings.lightTheme()).nextTheme);
    });
    refresh();
}

void ThemeButton::refresh() {
    const Settings& settings = m_context.settings();
    const ThemeToggle toggle = themeToggle(m_context.theme(), settings.darkTheme(), settings.lightTheme());
    setSymbol(toggle.symbol);
    setToolTip(QString::fromStdString(toggle.tooltip));
    setAccessibleName(toolTip());
}

HoverHelpButton::HoverHelpButton(ViewContext& context, QWidget* parent)
    : QAbstractButton(parent)
    , m_context(context) {
    setText(QStringLiteral("?"));
    setFont(uiFont(16, QFont::Bold));
    setFixedSize(kHelpSquare + kHelpTrailing, kHelpSquare);
    setToolTip(QStringLiteral("Hover help: turn on to see what a control or activity does when you pause the "
                              "pointer over it."));
    setAccessibleName(QStringLiteral("Hover help"));
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_context.setHoverHelp(!m_context.hoverHelp().isOn()); });
    connect(&context.hoverHelp(), &HoverHelp::switched, this, qOverload<>(&QWidget::update));
    connect(&context, &ViewContext::paletteChanged, this, qOverload<>(&QWidget::update));
}

QSize HoverHelpButton::sizeHint() const {
    return {kHelpSquare + kHelpTrailing, kHelpSquare};
}

QColor HoverHelpButton::fillColor() const {
    return m_context.hoverHelp().isOn() ? m_context.palette().accent : m_context.palette().surface;
}

void HoverHelpButton::paintEvent(QPaintEvent*) {
    const Palette& palette = m_context.palette();
    const bool on = m_context.hoverHelp().isOn();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square(0, 0, kHelpSquare, kHelpSquare);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor());
    painter.drawRoundedRect(square, 6, 6);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    painter.setPen(on ? accentText(palette) : palette.text);
    painter.setFont(font());
    painter.drawText(square, Qt::AlignCenter, text());
}

} // namespace vantrel
