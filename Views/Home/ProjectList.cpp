// Views/Home/ProjectList.cpp: painting the project cards, hit-testing their buttons and the search.
#include "Views/Home/ProjectList.h"

#include "App/AppModel.h"
#include "Views/Home/HomeLogic.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/ButtonStyleLogic.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace vantrel {
namespace {

constexpr qreal kCardSpacing = 8;
constexpr qreal kCardRadius = 10;

QFont nameFont() {
    return uiFont(15, QFont::Medium);
}

QFont detailFont() {
    return uiFont(11);
}

QFont buttonFont() {
    return uiFont(buttonMetrics(ButtonSize::compact).fontPixelSize, QFont::Medium);
}

} // namespace

const std::vector<QString>& ProjectList::commandTitles() {
    static const std::vector<QString> titles{QStringLiteral("\u25B6  Run"), QStringLiteral("Edit"),
                                             QStringLiteral("Record here"), QStringLiteral("Duplicate"),
                                             QStringLiteral("Export"),      QStringLiteral("Delete")};
    return titles;
}

ProjectList::ProjectList(AppModel& model, const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_context(context) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QFontMetrics metrics(buttonFont());
    for (const QString& title : commandTitles())
        m_buttonWidths.push_back(buttonWidth(metrics.horizontalAdvance(title), ButtonSize::compact));
    const auto repaint = [this] { update(); };
    connect(&model, &AppModel::runStateChanged, this, repaint);
    connect(&model, &AppModel::recordingStateChanged, this, repaint);
    connect(&context, &ViewContext::paletteChanged, this, repaint);
}

void ProjectList::setProjects(const std::vector<VantrelTask>& tasks) {
    m_rows.clear();
    m_rows.reserve(tasks.size());
    for (const VantrelTask& task : tasks) {
        std::string name = task.workflow.name();
        QString title = QString::fromStdString(name);
        m_rows.push_back(
            {task.id, std::move(name), std::move(title),
             QString::fromStdString(projectDetailLine(task.modified, task.workflow.activities.size()))});
    }
    setSearch(std::string(m_search));
}

void ProjectList::setSearch(std::string_view text) {
    m_search = std::string(text);
    const ProjectSearch search(m_search);
    m_shown.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (search.matches(m_rows[i].name)) m_shown.push_back(i);
    }
    m_hovered.reset();
    m_pressed.reset();
    fitHeight();
    update();
}

std::vector<std::string> ProjectList::shownProjects() const {
    std::vector<std::string> ids;
    ids.reserve(m_shown.size());
    for (const std::size_t index : m_shown)
        ids.push_back(m_rows[index].taskId);
    return ids;
}

qreal ProjectList::rowHeight() const {
    return projectRowHeight(QFontMetricsF(nameFont()).height(), QFontMetricsF(detailFont()).height(),
                            buttonMetrics(ButtonSize::compact).height);
}

void ProjectList::fitHeight() {
    const qreal rows = static_cast<qreal>(m_shown.size());
    const int height =
        m_shown.empty() ? 0 : static_cast<int>(std::ceil(rows * rowHeight() + (rows - 1) * kCardSpacing));
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

QSize ProjectList::sizeHint() const {
    return {400, height()};
}

QRect ProjectList::cardRect(std::size_t row) const {
    const qreal top = static_cast<qreal>(row) * (rowHeight() + kCardSpacing);
    return QRectF(0, top, width(), rowHeight()).toAlignedRect();
}

QRect ProjectList::buttonRect(std::size_t row, Command command) const {
    const ProjectRowLayout layout =
        layoutProjectRow(QRectF(cardRect(row)), m_buttonWidths, buttonMetrics(ButtonSize::compact).height,
                         QFontMetricsF(nameFont()).height(), QFontMetricsF(detailFont()).height());
    return layout.buttons[static_cast<std::size_t>(command)].toAlignedRect();
}

QString ProjectList::detailText(std::size_t row) const {
    return m_rows[m_shown[row]].detail;
}

bool ProjectList::commandsEnabled() const {
    return !m_model.busy();
}

std::optional<std::size_t> ProjectList::rowAt(const QPoint& point) const {
    if (point.y() < 0) return std::nullopt;
    const qreal step = rowHeight() + kCardSpacing;
    const auto row = static_cast<std::size_t>(point.y() / step);
    if (row >= m_shown.size() || !cardRect(row).contains(point)) return std::nullopt;
    return row;
}

std::optional<ProjectList::Hit> ProjectList::buttonAt(const QPoint& point) const {
    const std::optional<std::size_t> row = rowAt(point);
    if (!row) return std::nullopt;
    for (std::size_t i = 0; i < commandTitles().size(); ++i) {
        const auto command = static_cast<Command>(i);
        if (buttonRect(*row, command).contains(point)) return Hit{*row, command};
    }
    return std::nullopt;
}

void ProjectList::perform(const Hit& hit) {
    // The id is copied: the command may change the store, and with it these rows.
    const std::string id = m_rows[m_shown[hit.row]].taskId;
    switch (hit.command) {
    case Command::run:
        m_model.run(id);
        break;
    case Command::edit:
        m_model.open(id);
        break;
    case Command::recordHere:
        m_model.recordHere(id, std::nullopt);
        break;
    case Command::duplicate:
        m_model.duplicate(id);
        break;
    case Command::exportProject:
        m_model.exportTask(id);
        break;
    case Command::remove:
        m_model.deleteTask(id);
        break;
    }
}

void ProjectList::paintEvent(QPaintEvent* event) {
    const Palette& palette = m_context.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal step = rowHeight() + kCardSpacing;
    const auto first = static_cast<std::size_t>(std::max(0, event->rect().top()) / step);
    const auto last = static_cast<std::size_t>(std::max(0, event->rect().bottom()) / step);
    const bool enabled = commandsEnabled();
    const QFont name = nameFont();
    const QFont detail = detailFont();
    const QFont buttons = buttonFont();
    const qreal buttonHeight = buttonMetrics(ButtonSize::compact).height;
    for (std::size_t row = first; row <= last && row < m_shown.size(); ++row) {
        const Row& project = m_rows[m_shown[row]];
        const QRectF card(cardRect(row));
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.surface);
        painter.drawRoundedRect(card, kCardRadius, kCardRadius);
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius - 0.5, kCardRadius - 0.5);

        const ProjectRowLayout layout = layoutProjectRow(
            card, m_buttonWidths, buttonHeight, QFontMetricsF(name).height(), QFontMetricsF(detail).height());
        painter.setFont(name);
        painter.setPen(palette.text);
        painter.drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(name).elidedText(project.title, Qt::ElideRight, layout.name.width()));
        painter.setFont(detail);
        painter.setPen(palette.muted);
        painter.drawText(
            layout.detail, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            QFontMetricsF(detail).elidedText(project.detail, Qt::ElideRight, layout.detail.width()));

        painter.setFont(buttons);
        for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
            const Hit hit{row, static_cast<Command>(i)};
            const bool hovering = enabled && m_hovered == hit;
            const bool pressed = enabled && m_pressed == hit && hovering;
            const ButtonColors colors = buttonColors(ButtonKind::outline, palette, hovering);
            const ButtonLayout shape = layoutButton(layout.buttons[i].width(), ButtonSize::compact);
            painter.save();
            painter.translate(layout.buttons[i].topLeft());
            painter.setOpacity(buttonOpacity(enabled, pressed, hovering));
            paintButtonBody(painter, shape, colors);
            painter.setPen(colors.label);
            painter.drawText(shape.label, Qt::AlignCenter | Qt::TextSingleLine, commandTitles()[i]);
            painter.restore();
        }
    }
}

bool ProjectList::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<std::size_t> row = rowAt(help->pos());
        if (row && !buttonAt(help->pos())) {
            QToolTip::showText(help->globalPos(), m_rows[m_shown[*row]].title, this, cardRect(*row));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void ProjectList::mouseMoveEvent(QMouseEvent* event) {
    const std::optional<Hit> hovered = buttonAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ProjectList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && commandsEnabled()) {
        m_pressed = buttonAt(event->position().toPoint());
        m_hovered = m_pressed;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ProjectList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed) {
        const Hit pressed = *m_pressed;
        m_pressed.reset();
        update();
        if (commandsEnabled() && buttonAt(event->position().toPoint()) == pressed) perform(pressed);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ProjectList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (const std::optional<std::size_t> row = rowAt(event->position().toPoint())) {
            const std::string id = m_rows[m_shown[*row]].taskId;
            m_model.open(id);
            return;
        }
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ProjectList::leaveEvent(QEvent* event) {
    if (m_hovered) {
        m_hovered.reset();
        update();
    }
    QWidget::leaveEvent(event);
}

} // namespace vantrel
