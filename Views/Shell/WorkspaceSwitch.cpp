// Views/Shell/WorkspaceSwitch.cpp: the switch's labels, its animated knob and its mode change.
#include "Views/Shell/WorkspaceSwitch.h"

#include "App/AppModel.h"
#include "Views/Shell/HeaderLogic.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace vantrel {
namespace {

constexpr int kCapsuleWidth = 32;
constexpr int kCapsuleHeight = 18;

// Linear blend of two colours, channel by channel.
QColor blend(const QColor& from, const QColor& to, double t) {
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return QColor::fromRgbF(static_cast<float>(mix(from.redF(), to.redF())),
                            static_cast<float>(mix(from.greenF(), to.greenF())),
                            static_cast<float>(mix(from.blueF(), to.blueF())));
}

} // namespace

WorkspaceToggle::WorkspaceToggle(AppModel& model, const ViewContext& context, QWidget* parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_context(context)
    , m_animation(new QVariantAnimation(this))
    , m_progress(isAdvanced() ? 1 : 0) {
    setFixedSize(kCapsuleWidth, kCapsuleHeight);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Switch between Lite and Advanced"));
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
    connect(&model, &AppModel::modeChanged, this, &WorkspaceToggle::follow);
    connect(&context, &ViewContext::paletteChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this,
            [this] { m_model.setMode(workspaceSwitchLook(isAdvanced()).target); });
    setAccessibleName(QString::fromStdString(workspaceSwitchLook(isAdvanced()).accessibleName));
}

bool WorkspaceToggle::isAdvanced() const {
    return m_model.mode() == VantrelMode::pro;
}

QSize WorkspaceToggle::sizeHint() const {
    return {kCapsuleWidth, kCapsuleHeight};
}

void WorkspaceToggle::follow() {
    setAccessibleName(QString::fromStdString(workspaceSwitchLook(isAdvanced()).accessibleName));
    const double target = isAdvanced() ? 1 : 0;
    if (target == m_progress && m_animation->state() != QAbstractAnimation::Running) return;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void WorkspaceToggle::paintEvent(QPaintEvent*) {
    const Palette& palette = m_context.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.4);
    const QRectF capsule(0, 0, kCapsuleWidth, kCapsuleHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blend(palette.secondary, palette.accent, m_progress));
    painter.drawRoundedRect(capsule, kCapsuleHeight / 2.0, kCapsuleHeight / 2.0);
    painter.setBrush(blend(palette.muted, accentText(palette), m_progress));
    painter.drawEllipse(workspaceKnobRect(capsule, m_progress));
}

WorkspaceSwitch::WorkspaceSwitch(AppModel& model, const ViewContext& context, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_toggle = new WorkspaceToggle(model, context, this);
    row->addWidget(
        styledLabel(QStringLiteral("Lite"), 11, QFont::Normal, TextRole::text, context.palette(), this));
    row->addWidget(m_toggle);
    row->addWidget(
        styledLabel(QStringLiteral("Advanced"), 11, QFont::Normal, TextRole::text, context.palette(), this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const auto follow = [this, &model] { setEnabled(!model.busy()); };
    connect(&model, &AppModel::runStateChanged, this, follow);
    connect(&model, &AppModel::recordingStateChanged, this, follow);
    follow();
}

} // namespace vantrel
