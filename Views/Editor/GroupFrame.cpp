// Views/Editor/GroupFrame.cpp: the frame's header, rename field, menu and colour grid.
#include "Views/Editor/GroupFrame.h"

#include "App/AppModel.h"
#include "VantrelCore/Document/Workflow.h"
#include "Views/Editor/StepListInternal.h"
#include "Views/Editor/StepListView.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/PopoverPlacement.h"
#include "Widgets/Controls/QtText.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QTimer>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

constexpr qreal kFrameRadius = 10;

/// The popup of the 24 group colours; a click picks one.
class ColorGridView : public QWidget {
public:
    ColorGridView(GroupFrame& frame, const ViewContext& context)
        : QWidget(&frame, Qt::Popup)
        , m_frame(frame)
        , m_context(context) {
        setAttribute(Qt::WA_DeleteOnClose);
        setMouseTracking(true);
        setFixedSize(colorGridSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), m_context.palette().surface);
        for (std::size_t i = 0; i < VisualGroups::colors.size(); ++i) {
            const std::string_view color = VisualGroups::colors[i];
            const QRectF swatch = colorSwatchRect(i);
            QPainterPath shape;
            shape.addRoundedRect(swatch, 5, 5);
            painter.fillPath(shape, colorFromHexString(color));
            if (isRingedSwatch(color, m_frame.group().color)) {
                QPainterPath ring;
                ring.addRoundedRect(swatch.adjusted(1, 1, -1, -1), 4, 4);
                painter.strokePath(ring, QPen(m_context.palette().text, 2));
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (const std::optional<std::size_t> index = colorSwatchAt(event->position()))
            m_frame.pickColor(*index);
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (const std::optional<std::size_t> index = colorSwatchAt(help->pos())) {
                const std::string_view color = VisualGroups::colors[*index];
                QToolTip::showText(help->globalPos(),
                                   QString::fromUtf8(color.data(), static_cast<int>(color.size())), this,
                                   colorSwatchRect(*index).toAlignedRect());
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    GroupFrame& m_frame;
    const ViewContext& m_context;
};

} // namespace

GroupFrame::GroupFrame(StepListShared& shared, QWidget* parent)
    : QWidget(parent)
    , m_shared(shared)
    , m_header(new QWidget(this))
    , m_title(new QLabel(m_header))
    , m_nameField(new QLineEdit(m_header))
    , m_menuButton(new IconButton("ellipsis", QString(), shared.context.palette(), 24, 13,
                                  shared.context.palette().muted, m_header))
    , m_content(new StepListView(shared, std::nullopt, this)) {
    const StepListFonts& fonts = StepListFonts::shared();
    auto* headerRow = new QHBoxLayout(m_header);
    headerRow->setContentsMargins(10, 5, 10, 5);
    headerRow->setSpacing(6);
    m_title->setFont(fonts.frame);
    m_title->setToolTip(qText(kFrameTitleHelp));
    m_title->installEventFilter(this);
    m_nameField->setFont(fonts.frame);
    m_nameField->setPlaceholderText(qText(kGroupNamePlaceholder));
    m_nameField->setFrame(false);
    m_nameField->hide();
    m_nameField->installEventFilter(this);
    m_menuButton->setFixedSize(24, 22);
    headerRow->addWidget(m_title);
    headerRow->addWidget(m_nameField, 1);
    headerRow->addStretch(1);
    headerRow->addWidget(m_menuButton);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 4, 0, 8);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(7, 6, 7, 4);
    body->addWidget(m_content);
    stack->addLayout(body);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    applyPalette();
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] { finishRename(true); });
    connect(m_menuButton, &QAbstractButton::clicked, this,
            [this] { openMenu(m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()))); });
}

GroupFrame::~GroupFrame() {
    // The grid tells this frame when it goes; it must go while the frame is still whole.
    delete m_colorGrid;
}

void GroupFrame::showRun(const VisualGroup& group, bool continued, const std::vector<Activity>& steps) {
    if (group != m_group || continued != m_continued) {
        m_group = group;
        m_continued = continued;
        m_content->setLevel(group.id);
        m_title->setText(title());
        update();
        if (m_colorGrid) m_colorGrid->update();
    }
    m_content->showSteps(steps);
}

QString GroupFrame::title() const {
    return QString::fromStdString(frameTitle(m_group.name, m_continued));
}

void GroupFrame::refreshState() {
    applyPalette();
    update();
    m_content->refreshState();
}

void GroupFrame::applyPalette() {
    const Palette& palette = m_shared.context.palette();
    m_menuButton->setViewPalette(palette);
    for (QWidget* text : {static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_nameField)}) {
        QPalette colors = text->palette();
        colors.setColor(QPalette::WindowText, palette.text);
        colors.setColor(QPalette::Text, palette.text);
        colors.setColor(QPalette::PlaceholderText, palette.muted);
        colors.setColor(QPalette::Base, palette.surface);
        text->setPalette(colors);
    }
}

void GroupFrame::perform(GroupCommand command) {
    switch (command) {
    case GroupCommand::open:
        m_shared.model.enterGroup(m_group.id);
        return;
    case GroupCommand::rename:
        startRename();
        return;
    case GroupCommand::color:
        showColors();
        return;
    case GroupCommand::exportGroup:
        m_shared.model.exportGroup(m_shared.taskId, m_group.id);
        return;
    case GroupCommand::ungroup:
        m_shared.model.ungroup(m_shared.taskId, m_group.id);
        return;
    }
}

void GroupFrame::startRename() {
    if (!m_rename.start(m_group.name, m_shared.model.busy())) return;
    m_nameField->setText(QString::fromStdString(m_rename.name));
    m_title->hide();
    m_nameField->show();
    // The field shows with this change; it takes the focus on the next turn of the event loop.
    QTimer::singleShot(0, m_nameField, [field = m_nameField] { field->setFocus(Qt::OtherFocusReason); });
}

void GroupFrame::finishRename(bool save) {
    if (!m_rename.renaming) return;
    m_rename.name = m_nameField->text().toStdString();
    const std::optional<std::string> name = m_rename.finish(save);
    // Hiding the focused field takes its focus away; the rename is already over then.
    m_nameField->hide();
    m_title->show();
    if (!name) return;
    m_shared.model.update(m_shared.taskId, [id = m_group.id, text = *name](Workflow& workflow) {
        workflow.renameGroup(id, text);
    });
}

void GroupFrame::showColors() {
    if (m_colorGrid) return;
    auto* grid = new ColorGridView(*this, m_shared.context);
    m_colorGrid = grid;
    connect(grid, &QObject::destroyed, this, [this] { m_colorGrid = nullptr; });
    // Above the menu button, as a popover whose arrow sits on its bottom edge; below it when the
    // screen has no room above.
    placePopover(*grid, *m_menuButton, PopoverSide::above);
    grid->show();
}

void GroupFrame::pickColor(std::size_t index) {
    if (index >= VisualGroups::colors.size()) return;
    const std::string color(VisualGroups::colors[index]);
    if (m_colorGrid) m_colorGrid->close();
    m_shared.model.update(
        m_shared.taskId, [id = m_group.id, color](Workflow& workflow) { workflow.setGroupColor(id, color); });
}

void GroupFrame::openMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    for (const GroupCommandItem& item : kGroupCommands) {
        if (item.dividerBefore) menu.addSeparator();
        menu.addAction(qText(item.label))->setData(static_cast<int>(item.command));
    }
    // The command runs once the menu's own event loop is over: ungrouping replaces this frame.
    if (const QAction* chosen = menu.exec(globalPosition))
        perform(static_cast<GroupCommand>(chosen->data().toInt()));
}

QRect GroupFrame::frameRect() const {
    return rect().adjusted(0, 4, 0, -8);
}

QRect GroupFrame::headerRect() const {
    return m_header->geometry();
}

void GroupFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = colorFromHexString(m_group.color);
    const QRectF bounds = frameRect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, kFrameRadius, kFrameRadius);
    painter.setClipPath(shape);
    QColor tint = color;
    tint.setAlphaF(0.1F);
    painter.fillRect(headerRect(), tint);
    painter.setClipping(false);

    QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
    QColor faded = color;
    faded.setAlphaF(0.3F);
    gradient.setColorAt(0, color);
    gradient.setColorAt(1, faded);
    QPen pen(QBrush(gradient), 1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kFrameRadius - 0.5, kFrameRadius - 0.5);
}

void GroupFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    const QRect body = frameRect().adjusted(0, headerRect().height(), 0, 0);
    if (body.contains(event->position().toPoint())) {
        m_shared.model.enterGroup(m_group.id);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void GroupFrame::contextMenuEvent(QContextMenuEvent* event) {
    openMenu(event->globalPos());
}

bool GroupFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_title && event->type() == QEvent::MouseButtonDblClick) {
        startRename();
        return true;
    }
    if (watched == m_nameField) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            finishRename(false);
            return true;
        }
        if (event->type() == QEvent::FocusOut) finishRename(true);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantrel
