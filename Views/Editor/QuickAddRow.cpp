// Views/Editor/QuickAddRow.cpp: the quick-add buttons, the send-key menu and the catalog popup.
#include "Views/Editor/QuickAddRow.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "Views/Editor/ActivityPicker.h"
#include "Views/Editor/EditorTask.h"
#include "Views/Editor/FlowRow.h"
#include "Views/Editor/StepAdding.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/IconButton.h"
#include "Widgets/Controls/PopoverPlacement.h"
#include "Widgets/Controls/QtText.h"
#include "Widgets/Controls/VantrelButton.h"

#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {
namespace {

// The All activities popup: the picker padded 12, 320 × 420, closed by a click outside it. The picker
// follows the theme by itself; the popup's own background follows it here.
class CatalogPopup : public QFrame {
public:
    CatalogPopup(ViewContext& context, const ActivityCatalog& catalog, ActivityPicker::PickAction onPick,
                 QWidget* parent)
        : QFrame(parent, Qt::Popup)
        , m_context(context) {
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedSize(320, 420);
        setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(new ActivityPicker(context, std::move(onPick), &catalog, this));
        connect(&context, &ViewContext::paletteChanged, this, &CatalogPopup::applyPalette);
        applyPalette();
    }

private:
    void applyPalette() { setWindowColor(*this, m_context.palette().background); }

    const ViewContext& m_context;
};

// The All activities button: an icon button with a 6-radius outline in the border colour of the
// context's current palette over it.
class OutlinedIconButton : public IconButton {
public:
    OutlinedIconButton(const ViewContext& context, QWidget* parent)
        : IconButton("plus", QStringLiteral("All activities"), context.palette(), 32, 15, std::nullopt,
                     parent)
        , m_context(context) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        IconButton::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_context.palette().border, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

private:
    const ViewContext& m_context;
};

} // namespace

QuickAddRow::QuickAddRow(ViewContext& context, AppModel& model, std::string taskId,
                         const ActivityCatalog& catalog, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_taskId(std::move(taskId))
    , m_catalog(catalog) {
    const Palette& palette = context.palette();
    auto button = [&](const char* text) {
        return new VantrelButton(QString::fromUtf8(text), palette, ButtonKind::outline, ButtonSize::small,
                                 this);
    };
    m_click = button("＋ Click");
    m_click->setToolTip(QStringLiteral("Add a click, then point at the element and press Space."));
    m_type = button("＋ Type");
    m_wait = button("＋ Wait");
    m_sendKey = button("＋ Send key");
    m_record = button("＋ Record");
    m_record->setToolTip(
        QStringLiteral("Record after the selected step, or at the end when no step is selected."));
    m_allActivities = new OutlinedIconButton(context, this);

    m_sendKeyMenu = new QMenu(this);
    for (const SendKey& key : sendKeys())
        connect(m_sendKeyMenu->addAction(qText(key.label)), &QAction::triggered, this,
                [this, key] { add(sendKeyRequest(key)); });

    auto* flow = new FlowRow(6, this);
    for (QWidget* item : {static_cast<QWidget*>(m_click), static_cast<QWidget*>(m_type),
                          static_cast<QWidget*>(m_wait), static_cast<QWidget*>(m_sendKey),
                          static_cast<QWidget*>(m_record), static_cast<QWidget*>(m_allActivities)})
        flow->addWidget(item);

    connect(m_click, &QAbstractButton::clicked, this, [this] {
        if (auto id = add(clickRequest())) m_model.pickTarget(m_taskId, *id);
    });
    connect(m_type, &QAbstractButton::clicked, this, [this] { add(typeRequest()); });
    connect(m_wait, &QAbstractButton::clicked, this, [this] { add(waitRequest()); });
    connect(m_sendKey, &QAbstractButton::clicked, this,
            [this] { m_sendKeyMenu->popup(m_sendKey->mapToGlobal(QPoint(0, m_sendKey->height()))); });
    connect(m_record, &QAbstractButton::clicked, this, [this] {
        const VantrelTask* task = editorTask(m_model.store(), m_taskId);
        if (!task) return;
        m_model.recordHere(m_taskId, selectedStepInWorkflow(task->workflow, m_model.selectedStepID()));
    });
    connect(m_allActivities, &QAbstractButton::clicked, this, &QuickAddRow::openCatalog);

    connect(&m_model, &AppModel::modeChanged, this, &QuickAddRow::refreshMode);
    connect(&m_model, &AppModel::runStateChanged, this, &QuickAddRow::refreshBusy);
    connect(&m_model, &AppModel::recordingStateChanged, this, &QuickAddRow::refreshBusy);
    refreshMode();
    refreshBusy();
}

QuickAddRow::~QuickAddRow() = default;

QWidget* QuickAddRow::catalogPopup() const {
    // A closed popup is deleted on the next turn of the event loop; until then it no longer counts.
    return m_popup && m_popup->isVisible() ? m_popup.data() : nullptr;
}

std::optional<std::string> QuickAddRow::add(const QuickAddRequest& request) {
    return addStepAtSelection(m_model, m_taskId, makeQuickAddStep(m_catalog, request));
}

void QuickAddRow::pickActivity(const std::string& type) {
    if (m_popup) m_popup->close();
    add({type, {}, std::nullopt});
}

void QuickAddRow::openCatalog() {
    if (catalogPopup()) return;
    auto* popup = new CatalogPopup(
        m_context, m_catalog, [this](const std::string& type) { pickActivity(type); }, this);
    m_popup = popup;
    placePopover(*popup, *m_allActivities, PopoverSide::below);
    popup->show();
}

void QuickAddRow::refreshMode() {
    m_allActivities->setVisible(m_model.mode() == VantrelMode::pro);
    if (layout()) layout()->invalidate();
}

void QuickAddRow::refreshBusy() {
    setEnabled(!m_model.busy());
}

} // namespace vantrel
