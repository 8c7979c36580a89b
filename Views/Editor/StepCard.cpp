// Views/Editor/StepCard.cpp: what a card shows: its look, its body of editor, failure and branches, and
// its painted header.
#include "Views/Editor/StepCard.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "VantrelCore/Document/StepTree.h"
#include "VantrelCore/Document/Workflow.h"
#include "VantrelCore/Runner/ActivitySupport.h"
#include "Views/Editor/ActivityGlyphs.h"
#include "Views/Editor/ActivityPicker.h"
#include "Views/Editor/StepEditor.h"
#include "Views/Editor/StepListInternal.h"
#include "Views/Editor/StepListView.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/PopoverPlacement.h"
#include "Widgets/Controls/QtText.h"
#include "Widgets/Controls/VantrelButton.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeLogic.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace vantrel {

namespace {

constexpr qreal kCardRadius = 12;
constexpr double kDisabledOpacity = 0.45;

QRectF centredSquare(const QRectF& box, qreal size) {
    return {box.center().x() - size / 2, box.center().y() - size / 2, size, size};
}

} // namespace

/// One kept branch: its label, its nested list and its "Add step here" button, indented behind a bar.
struct StepCard::BranchView : QWidget {
    BranchView(StepCard& card, const StepBranch& branch, QWidget* parent)
        : QWidget(parent)
        , key(branch.key)
        , label(new QLabel(qText(branch.label).toUpper(), this))
        , list(new StepListView(card.m_shared, std::nullopt, this))
        , add(new VantrelButton(QStringLiteral("Add step here"), card.m_shared.context.palette(),
                                ButtonKind::ghost, ButtonSize::compact, this))
        , context(card.m_shared.context) {
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(28 + 12, 4, 0, 0);
        stack->setSpacing(4);
        label->setFont(StepListFonts::shared().branch);
        stack->addWidget(label);
        stack->addWidget(list);
        stack->addWidget(add, 0, Qt::AlignLeft);
        connect(add, &QAbstractButton::clicked, this, [&card, k = key] { card.openPicker(k); });
        refreshPalette();
    }

    void refreshPalette() {
        QPalette colors = label->palette();
        colors.setColor(QPalette::WindowText, context.palette().muted);
        label->setPalette(colors);
        add->setViewPalette(context.palette());
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRectF(28, 4 + 2, 2, std::max(0, height() - 4 - 4)), context.palette().border);
    }

    std::string key;
    QLabel* label;
    StepListView* list;
    VantrelButton* add;
    const ViewContext& context;
};

StepCard::StepCard(StepListShared& shared, StepListView& list, const Activity& step, QWidget* parent)
    : QWidget(parent)
    , m_shared(shared)
    , m_list(list) {
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(0);
    setStep(step);
}

StepCard::~StepCard() {
    // The popup tells this card when it goes; it must go while the card is still whole.
    delete m_picker;
}

void StepCard::setStep(const Activity& step) {
    if (!m_id.empty() && step == m_step) return;
    m_step = step;
    m_id = m_step.id();
    m_contentMode.reset();
    const std::string type = m_step.type();
    m_glyph = glyphLookForType(m_shared.catalog, type);
    m_glyphHelp = glyphHelpText(m_shared.catalog.find(type), type);
    if (m_editor) m_editor->setStep(m_step);
    refreshState();
    // The branches show the step's children as they are now, even when the look stayed the same.
    for (BranchView* branch : m_branches)
        branch->list->showSteps(m_step.children(branch->key));
}

StepCard::Look StepCard::computeLook() const {
    const AppModel& model = m_shared.model;
    const VantrelMode mode = model.mode();
    // What the step itself decides is read again only when the step or the workspace changed: the
    // model publishes run states and selections far more often than either.
    const bool contentStale = m_contentMode != mode;
    Look look = m_look;
    if (contentStale) {
        look.liteAdvanced = isLiteAdvanced(mode, m_step.type());
        look.title = cardTitle(m_step, look.liteAdvanced);
        look.summary = cardSummary(m_step, look.liteAdvanced);
        look.breakpoint = isBreakpointOn(m_step);
        look.enabled = m_step.enabled();
        look.windowsReason = ActivitySupport::windowsOnlyReason(m_step);
    }
    look.selected = model.selectedStepIDs().count(m_id) > 0;
    look.expanded = m_shared.expanded.count(m_id) > 0;
    look.busy = model.busy();
    look.finding.reset();
    if (const RunIssue* finding = firstFinding(m_shared.issues, m_id)) look.finding = *finding;
    look.state = cardRunState(model.runningTaskID(), m_shared.taskId, model.stepStates(), m_id);
    if (contentStale || look.expanded != m_look.expanded) {
        look.branches.clear();
        if (!look.liteAdvanced) look.branches = keptBranches(m_step, mode, look.expanded);
    }
    return look;
}

void StepCard::refreshState() {
    Look look = computeLook();
    m_contentMode = m_shared.model.mode();
    const Palette& palette = m_shared.context.palette();
    const bool repaint = !m_painted || look != m_look || m_paintedPalette != palette;
    applyLook(std::move(look));
    if (m_editor && m_editorPalette != palette) {
        m_editorPalette = palette;
        m_editor->setViewPalette(m_editorPalette);
    }
    for (BranchView* branch : m_branches) {
        branch->refreshPalette();
        branch->list->refreshState();
    }
    if (repaint) {
        m_painted = true;
        m_paintedPalette = palette;
        update();
    }
}

void StepCard::applyLook(Look look) {
    const bool bodyChanged = !m_body || look.expanded != m_look.expanded || look.state != m_look.state ||
                             look.branches != m_look.branches || look.busy != m_look.busy;
    m_look = std::move(look);
    const StepListFonts& fonts = StepListFonts::shared();
    const qreal second = m_look.liteAdvanced ? fonts.noteHeight : (m_look.summary ? fonts.summaryHeight : 0);
    StepCardHeader header;
    header.titleHeight = fonts.titleHeight;
    header.secondHeight = second;
    const qreal headerBottom = layoutStepCard(header).headerBottom;
    if (headerBottom != m_headerBottom) {
        m_headerBottom = headerBottom;
        layout()->setContentsMargins(static_cast<int>(kCardPadding),
                                     static_cast<int>(std::ceil(m_headerBottom)),
                                     static_cast<int>(kCardPadding), static_cast<int>(kCardPadding));
        updateGeometry();
    }
    if (bodyChanged) updateBody();

    const bool dimmed = !m_look.enabled && m_body && m_body->isVisible();
    if (dimmed && !m_body->graphicsEffect()) {
        auto* effect = new QGraphicsOpacityEffect(m_body);
        effect->setOpacity(kDisabledOpacity);
        m_body->setGraphicsEffect(effect);
    } else if (!dimmed && m_body && m_body->graphicsEffect()) {
        m_body->setGraphicsEffect(nullptr);
    }

    const bool spinning = runStateIcon(m_look.state) == RunStateIcon::spinner;
    if (spinning && !m_spinner) {
        m_spinner = new QTimer(this);
        m_spinner->setInterval(80);
        connect(m_spinner, &QTimer::timeout, this, [this] {
            m_spinAngle = (m_spinAngle + 30) % 360;
            update(headerLayout().runState.toAlignedRect().adjusted(-1, -1, 1, 1));
        });
    }
    if (m_spinner) {
        if (spinning && !m_spinner->isActive()) m_spinner->start();
        if (!spinning) m_spinner->stop();
    }
}

void StepCard::ensureBody() {
    if (m_body) return;
    m_body = new QWidget(this);
    auto* stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(0, 6, 0, 0);
    stack->setSpacing(6);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body);
}

void StepCard::updateBody() {
    const bool failed = m_look.state && m_look.state->kind == StepRunState::Kind::failed;
    const bool needed = m_look.expanded || failed || !m_look.branches.empty();
    if (!needed && !m_body) return;
    ensureBody();
    auto* stack = static_cast<QVBoxLayout*>(m_body->layout());

    if (m_look.expanded && !m_editor) {
        // Made on first expansion and kept while the card lives, so a field being typed in keeps its
        // cursor as the model publishes each edit; each edit reaches the model as a patch.
        AppModel& model = m_shared.model;
        m_editor = new StepEditor(
            m_step, m_shared.context.palette(), StepEditor::modelWriter(model, m_shared.taskId),
            [&model, taskId = m_shared.taskId, id = m_id] { model.pickTarget(taskId, id); },
            &m_shared.catalog);
        m_editorHolder = new QWidget(m_body);
        auto* indent = new QVBoxLayout(m_editorHolder);
        indent->setContentsMargins(40, 4, 0, 0);
        indent->addWidget(m_editor);
        stack->insertWidget(0, m_editorHolder);
    }
    if (m_editor) {
        m_editorHolder->setVisible(m_look.expanded);
        m_editor->setEnabled(!m_look.busy);
    }

    if (failed && !m_failure) {
        m_failure = new QLabel(m_body);
        m_failure->setFont(StepListFonts::shared().note);
        m_failure->setWordWrap(true);
        m_failure->setContentsMargins(40, 0, 0, 0);
        stack->insertWidget(m_editorHolder ? 1 : 0, m_failure);
    }
    if (m_failure) {
        m_failure->setVisible(failed);
        if (failed) {
            m_failure->setText(QString::fromStdString(m_look.state->message));
            QPalette colors = m_failure->palette();
            colors.setColor(QPalette::WindowText, dangerColor());
            m_failure->setPalette(colors);
        }
    }

    // Branch views are kept by key while the kept keys stay the same in order; else made again.
    std::vector<std::string> keys;
    for (const StepBranch& branch : m_look.branches)
        keys.emplace_back(branch.key);
    std::vector<std::string> shown;
    for (const BranchView* branch : m_branches)
        shown.push_back(branch->key);
    if (keys != shown) {
        for (BranchView* branch : m_branches) {
            branch->hide();
            branch->deleteLater();
        }
        m_branches.clear();
        for (const StepBranch& branch : m_look.branches) {
            auto* view = new BranchView(*this, branch, m_body);
            stack->addWidget(view);
            view->list->showSteps(m_step.children(branch.key));
            m_branches.push_back(view);
        }
    }
    for (BranchView* branch : m_branches)
        branch->add->setEnabled(!m_look.busy);

    m_body->setVisible(needed);
    updateGeometry();
}

StepCardLayout StepCard::headerLayout() const {
    const StepListFonts& fonts = StepListFonts::shared();
    StepCardHeader header;
    header.width = width();
    header.titleHeight = fonts.titleHeight;
    header.secondHeight = m_look.liteAdvanced ? fonts.noteHeight : (m_look.summary ? fonts.summaryHeight : 0);
    header.breakpoint = m_look.breakpoint;
    header.badgeTextWidth = m_look.windowsReason ? fonts.badgeTextWidth : 0;
    header.badgeTextHeight = fonts.badgeHeight;
    header.finding = m_look.finding.has_value();
    header.runState = runStateIcon(m_look.state) != RunStateIcon::none;
    return layoutStepCard(header);
}

QSize StepCard::sizeHint() const {
    QSize hint = layout()->sizeHint();
    hint.setHeight(std::max(hint.height(), static_cast<int>(std::ceil(m_headerBottom + kCardPadding))));
    return hint;
}

QSize StepCard::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void StepCard::paintEvent(QPaintEvent*) {
    const Palette& palette = m_shared.context.palette();
    const StepListFonts& fonts = StepListFonts::shared();
    const StepCardLayout parts = headerLayout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_look.enabled) painter.setOpacity(kDisabledOpacity);

    // The outline is the outer shape filled in the line colour under the inner one: two fills cost a
    // fraction of an antialiased stroke, which the rasterizer outlines first.
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
    painter.fillPath(outer, m_look.selected ? palette.accent : palette.border);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius - 1, kCardRadius - 1);
    painter.fillPath(inner, palette.surface);

    paintIcon(painter, centredSquare(parts.handle, 10), iconForSymbolOrPuzzle("line.3.horizontal"),
              palette.muted);
    paintIcon(painter, centredSquare(parts.expand, 10),
              iconForSymbolOrPuzzle(m_look.expanded ? "chevron.up" : "chevron.down"), palette.muted);
    if (m_look.breakpoint) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dangerColor());
        painter.drawEllipse(parts.dot);
    }
    paintGlyph(painter, parts.glyph.topLeft(), parts.glyph.width(), m_glyph);

    painter.setFont(fonts.title);
    painter.setPen(palette.text);
    const QString title = QString::fromStdString(m_look.title);
    painter.drawText(parts.title, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(fonts.title).elidedText(title, Qt::ElideRight, parts.title.width()));
    if (!parts.secondLine.isEmpty()) {
        const QFont& font = m_look.liteAdvanced ? fonts.note : fonts.summary;
        const QString text = m_look.liteAdvanced ? qText(kLiteNote) : QString::fromStdString(*m_look.summary);
        painter.setFont(font);
        painter.setPen(palette.muted);
        painter.drawText(parts.secondLine, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(text, Qt::ElideRight, parts.secondLine.width()));
    }
    if (!parts.badge.isEmpty()) {
        QPainterPath capsule;
        capsule.addRoundedRect(parts.badge, parts.badge.height() / 2, parts.badge.height() / 2);
        painter.fillPath(capsule, palette.secondary);
        painter.setFont(fonts.badge);
        painter.setPen(palette.muted);
        painter.drawText(parts.badge, Qt::AlignCenter, QStringLiteral("Windows"));
    }
    if (m_look.finding) {
        if (m_look.finding->blocking)
            paintIcon(painter, parts.finding, iconForSymbolOrPuzzle("xmark.octagon.fill"), dangerColor());
        else
            paintIcon(painter, parts.finding, iconForSymbolOrPuzzle("exclamationmark.triangle.fill"),
                      attentionColor());
    }
    switch (runStateIcon(m_look.state)) {
    case RunStateIcon::none:
        break;
    case RunStateIcon::spinner: {
        painter.setPen(QPen(palette.muted, 1.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(parts.runState.adjusted(1, 1, -1, -1), -m_spinAngle * 16, 270 * 16);
        break;
    }
    case RunStateIcon::done:
        paintIcon(painter, parts.runState, iconForSymbolOrPuzzle("checkmark.circle.fill"), readyColor());
        break;
    case RunStateIcon::skipped:
        paintIcon(painter, parts.runState, iconForSymbolOrPuzzle("minus.circle"), palette.muted);
        break;
    case RunStateIcon::failed:
        paintIcon(painter, parts.runState, iconForSymbolOrPuzzle("xmark.circle.fill"), dangerColor());
        break;
    }
    // "ellipsis" is drawn upright, the quarter turn of the horizontal dots.
    paintIcon(painter, centredSquare(parts.more, kCardSymbolSize), iconForSymbolOrPuzzle("ellipsis"),
              palette.muted);
}

void StepCard::toggleExpanded() {
    if (!m_shared.expanded.erase(m_id)) m_shared.expanded.insert(m_id);
    refreshState();
}

void StepCard::openPicker(const std::string& branchKey) {
    if (m_shared.model.busy()) return;
    QWidget* button = addButton(branchKey);
    if (!button) return;
    if (m_picker) m_picker->close();
    m_showCatalog = branchKey;
    auto* popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    auto* fill = new QVBoxLayout(popup);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(new ActivityPicker(
        m_shared.context, [this, branchKey](const std::string& type) { pickActivity(branchKey, type); },
        &m_shared.catalog, popup));
    popup->setFixedSize(320, 420);
    m_picker = popup;
    connect(popup, &QObject::destroyed, this, [this, popup] {
        if (m_picker != popup) return;
        m_picker = nullptr;
        m_showCatalog.reset();
    });
    // Above its button, as a popover whose arrow sits on its bottom edge; below it when the screen
    // has no room above.
    placePopover(*popup, *button, PopoverSide::above);
    popup->show();
}

ActivityPicker* StepCard::picker() const {
    return m_picker ? m_picker->findChild<ActivityPicker*>() : nullptr;
}

void StepCard::pickActivity(const std::string& branchKey, std::string_view type) {
    m_showCatalog.reset();
    if (m_picker) {
        m_picker->close();
        m_picker = nullptr;
    }
    const Activity step = m_shared.catalog.makeActivity(type);
    const std::string newId = step.id();
    AppModel& model = m_shared.model;
    model.update(m_shared.taskId, [step, container = m_id, branchKey](Workflow& workflow) {
        appendStep(workflow.activities, step, container, branchKey);
    });
    model.setSelectedStepID(newId);
}

StepListView* StepCard::branchList(std::string_view key) const {
    for (BranchView* branch : m_branches)
        if (branch->key == key) return branch->list;
    return nullptr;
}

StepCard* StepCard::nestedCardOf(const std::string& stepId) const {
    for (BranchView* branch : m_branches)
        if (StepCard* card = branch->list->cardOf(stepId)) return card;
    return nullptr;
}

QWidget* StepCard::addButton(std::string_view key) const {
    for (BranchView* branch : m_branches)
        if (branch->key == key) return branch->add;
    return nullptr;
}

} // namespace vantrel
