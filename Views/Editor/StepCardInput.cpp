// Views/Editor/StepCardInput.cpp: what a card does with the pointer: clicks, tooltips, drag and drop,
// and the step commands of its menus.
#include "App/AppModel.h"
#include "VantrelCore/Document/Workflow.h"
#include "Views/Editor/StepCard.h"
#include "Views/Editor/StepListInternal.h"
#include "Views/Editor/StepListView.h"
#include "Views/Shell/ViewContext.h"

#include <QtCore/QMimeData>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QDrag>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>

namespace vantrel {

StepCard::Part StepCard::partAt(const QPointF& position) const {
    const StepCardLayout parts = headerLayout();
    if (parts.expand.contains(position)) return Part::expand;
    if (parts.more.contains(position)) return Part::more;
    return rect().contains(position.toPoint()) ? Part::card : Part::none;
}

QString StepCard::tooltipAt(const QPointF& position) const {
    const StepCardLayout parts = headerLayout();
    if (parts.handle.contains(position)) return QStringLiteral("Drag to move");
    if (parts.expand.contains(position))
        return m_look.expanded ? QStringLiteral("Collapse activity details")
                               : QStringLiteral("Expand activity details");
    if (parts.dot.contains(position)) return QStringLiteral("Breakpoint: the run pauses before this step");
    if (parts.glyph.contains(position) && m_shared.context.hoverHelp().isOn())
        return QString::fromStdString(m_glyphHelp);
    if (parts.badge.contains(position) && m_look.windowsReason)
        return QString::fromStdString(*m_look.windowsReason);
    if (parts.finding.contains(position) && m_look.finding)
        return QString::fromStdString(m_look.finding->message);
    return {};
}

bool StepCard::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void StepCard::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedPart = partAt(event->position());
    m_pressPosition = event->position().toPoint();
    event->accept();
}

void StepCard::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedPart != Part::card || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_pressedPart = Part::none;
    startDrag();
}

void StepCard::mouseReleaseEvent(QMouseEvent* event) {
    const Part pressed = std::exchange(m_pressedPart, Part::none);
    if (event->button() != Qt::LeftButton || pressed == Part::none || partAt(event->position()) != pressed)
        return;
    event->accept();
    switch (pressed) {
    case Part::expand:
        toggleExpanded();
        return;
    case Part::more:
        openMenu(mapToGlobal(headerLayout().more.bottomLeft().toPoint()));
        return;
    case Part::card:
        // Control stands for the other platform's Command key; the model reads it so.
        m_shared.model.selectStep(m_id, m_shared.taskId, event->modifiers());
        return;
    case Part::none:
        return;
    }
}

void StepCard::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
}

void StepCard::startDrag() {
    auto* drag = new QDrag(this);
    auto* payload = new QMimeData;
    payload->setText(QString::fromStdString(m_id));
    drag->setMimeData(payload);
    drag->setPixmap(grab(QRect(0, 0, width(), static_cast<int>(m_headerBottom + kCardPadding))));
    drag->setHotSpot(m_pressPosition);
    drag->exec(Qt::MoveAction);
}

void StepCard::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_list.hoverCard(m_id, true);
}

void StepCard::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void StepCard::dragLeaveEvent(QDragLeaveEvent*) {
    m_list.hoverCard(m_id, false);
}

void StepCard::dropEvent(QDropEvent* event) {
    // Qt sends no leave after a drop, so the drop gives the indicator up as a leave would.
    m_list.hoverCard(m_id, false);
    std::vector<std::string> items;
    if (event->mimeData()->hasText()) items.push_back(event->mimeData()->text().toStdString());
    const VantrelTask* task = m_shared.task();
    if (!task || !acceptsStepDrop(task->workflow, items, m_id, m_shared.model.busy())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_shared.model.update(m_shared.taskId, [dragged = items.front(), target = m_id](Workflow& workflow) {
        moveStepBefore(workflow, dragged, target);
    });
}

void StepCard::openMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    for (const StepCommandItem& item : stepCommandItems(m_step, m_shared.model.selectedStepIDs())) {
        if (item.dividerBefore) menu.addSeparator();
        menu.addAction(QString::fromStdString(item.label))->setData(static_cast<int>(item.command));
    }
    // The command runs once the menu's own event loop is over: an edit may replace this card, and the
    // menu must not outlive it.
    if (const QAction* chosen = menu.exec(globalPosition))
        perform(static_cast<StepCommand>(chosen->data().toInt()));
}

void StepCard::perform(StepCommand command) {
    AppModel& model = m_shared.model;
    const std::string taskId = m_shared.taskId;
    const std::string id = m_id;
    const StepCommandEffect effect =
        stepCommandEffect(command, m_step, model.selectedStepIDs(), model.busy());
    using Call = StepCommandEffect::Call;
    switch (effect.call) {
    case Call::none:
        break;
    case Call::showTarget:
        model.showTarget(m_step);
        break;
    case Call::groupSelection:
        if (effect.selectFirst) model.selectStep(id, taskId, Qt::NoModifier);
        model.groupSelection(taskId);
        break;
    case Call::setSelectionEnabled:
        model.setSelectionEnabled(taskId, effect.enable);
        break;
    case Call::deleteSelection:
        model.deleteSelection(taskId);
        break;
    }
    // The update may replace this card (deleted later), so only copies are used from here on.
    if (effect.edit)
        model.update(taskId, [id, edit = *effect.edit](Workflow& workflow) {
            applyStepEdit(workflow.activities, id, edit);
        });
    if (effect.clearFocus && model.selectedStepID() == id) model.setSelectedStepID(std::nullopt);
}

} // namespace vantrel
