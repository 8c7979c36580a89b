// Views/Editor/StepListView.cpp: the runs of a level as reused cards and frames, and the drop indicator.
#include "Views/Editor/StepListView.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "Views/Editor/GroupFrame.h"
#include "Views/Editor/StepCard.h"
#include "Views/Editor/StepListInternal.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace vantrel {

StepListShared::StepListShared(AppModel& model_, ViewContext& context_, std::string taskId_)
    : model(model_)
    , context(context_)
    , catalog(ActivityCatalog::shared())
    , taskId(std::move(taskId_))
    , groups(Workflow()) {
    refreshGroups();
}

const VantrelTask* StepListShared::task() const {
    const auto& tasks = model.store().tasks();
    const auto found =
        std::find_if(tasks.begin(), tasks.end(), [&](const VantrelTask& t) { return t.id == taskId; });
    return found == tasks.end() ? nullptr : &*found;
}

void StepListShared::refreshGroups() {
    const VantrelTask* stored = task();
    groups = GroupIndex(stored ? stored->workflow : Workflow());
}

const StepListFonts& StepListFonts::shared() {
    static const StepListFonts fonts = [] {
        StepListFonts f;
        f.title = uiFont(12, QFont::Medium);
        f.summary = uiFont(12);
        f.note = uiFont(11);
        f.badge = uiFont(9, QFont::Medium);
        f.branch = uiFont(10, QFont::DemiBold);
        f.frame = uiFont(13, QFont::Medium);
        f.titleHeight = QFontMetricsF(f.title).height();
        f.summaryHeight = QFontMetricsF(f.summary).height();
        f.noteHeight = QFontMetricsF(f.note).height();
        f.badgeHeight = QFontMetricsF(f.badge).height();
        f.badgeTextWidth = QFontMetricsF(f.badge).horizontalAdvance(QStringLiteral("Windows"));
        return f;
    }();
    return fonts;
}

namespace {

/// The 2-point accent bar in the gap above the card a drag hovers over.
class DropIndicator : public QWidget {
public:
    DropIndicator(const ViewContext& context, QWidget* parent)
        : QWidget(parent)
        , m_context(context) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_context.palette().accent);
    }

private:
    const ViewContext& m_context;
};

} // namespace

StepListView::StepListView(AppModel& model, ViewContext& context, std::string taskId,
                           std::optional<std::string> level, QWidget* parent)
    : StepListView(std::make_unique<StepListShared>(model, context, std::move(taskId)), nullptr,
                   std::move(level), parent) {
    connect(&model, &AppModel::stepSelectionChanged, this, &StepListView::refreshState);
    connect(&model, &AppModel::runStateChanged, this, &StepListView::refreshState);
    connect(&model, &AppModel::recordingStateChanged, this, &StepListView::refreshState);
    connect(&model, &AppModel::modeChanged, this, &StepListView::refreshState);
    connect(&context, &ViewContext::paletteChanged, this, &StepListView::refreshState);
}

StepListView::StepListView(StepListShared& shared, std::optional<std::string> level, QWidget* parent)
    : StepListView(nullptr, &shared, std::move(level), parent) {}

StepListView::StepListView(std::unique_ptr<StepListShared> own, StepListShared* shared,
                           std::optional<std::string> level, QWidget* parent)
    : QWidget(parent)
    , m_ownShared(std::move(own))
    , m_shared(shared ? *shared : *m_ownShared)
    , m_level(std::move(level))
    , m_layout(new QVBoxLayout(this))
    , m_indicator(new DropIndicator(m_shared.context, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

StepListView::~StepListView() {
    // The rows read the shared state, which a top list owns and frees before QWidget deletes children.
    for (QWidget* row : m_rows)
        delete row;
}

void StepListView::setSteps(const std::vector<Activity>& steps, std::vector<RunIssue> issues) {
    const bool findingsChanged = issues != m_shared.issues;
    m_shared.issues = std::move(issues);
    m_shared.refreshGroups();
    showSteps(steps);
    // Unchanged cards are left alone by `showSteps`; new findings may still mark them.
    if (findingsChanged) refreshState();
}

void StepListView::setLevel(std::optional<std::string> level) {
    m_level = std::move(level);
}

const std::set<std::string>& StepListView::expandedSteps() const {
    return m_shared.expanded;
}

void StepListView::showSteps(const std::vector<Activity>& steps) {
    std::unordered_map<std::string, StepCard*> oldCards = std::move(m_cards);
    std::unordered_map<std::string, GroupFrame*> oldFrames = std::move(m_frames);
    m_cards.clear();
    m_frames.clear();
    std::vector<StepCard*> oldRepeated = std::move(m_repeated);
    m_repeated.clear();
    std::vector<QWidget*> rows;

    for (const StepRun& run : stepRuns(m_shared.groups, steps, m_level)) {
        const VisualGroup* group = run.group ? m_shared.groups.find(*run.group) : nullptr;
        if (group) {
            const std::vector<Activity> runSteps(steps.begin() + static_cast<std::ptrdiff_t>(run.first),
                                                 steps.begin() +
                                                     static_cast<std::ptrdiff_t>(run.first + run.count));
            GroupFrame* frame = nullptr;
            if (const auto kept = oldFrames.find(run.id); kept != oldFrames.end()) {
                frame = kept->second;
                oldFrames.erase(kept);
            } else {
                frame = new GroupFrame(m_shared, this);
            }
            frame->showRun(*group, run.continued, runSteps);
            m_frames.emplace(run.id, frame);
            rows.push_back(frame);
            continue;
        }
        for (std::size_t i = run.first; i < run.first + run.count; ++i) {
            const Activity& step = steps[i];
            std::string id = step.id();
            StepCard* card = nullptr;
            if (m_cards.count(id)) {
                // A document may repeat an id; the later card is drawn but never reused.
                card = new StepCard(m_shared, *this, step, this);
                m_repeated.push_back(card);
            } else if (const auto kept = oldCards.find(id); kept != oldCards.end()) {
                card = kept->second;
                oldCards.erase(kept);
                card->setStep(step);
                m_cards.emplace(std::move(id), card);
            } else {
                card = new StepCard(m_shared, *this, step, this);
                m_cards.emplace(std::move(id), card);
            }
            rows.push_back(card);
        }
    }

    // A card may be the source of the drag whose drop caused this change, still inside its handler.
    for (auto& [id, card] : oldCards) {
        card->hide();
        card->deleteLater();
    }
    for (StepCard* card : oldRepeated) {
        card->hide();
        card->deleteLater();
    }
    for (auto& [id, frame] : oldFrames) {
        frame->hide();
        frame->deleteLater();
    }
    if (rows != m_rows) {
        while (m_layout->count() > 0)
            delete m_layout->takeAt(0);
        for (QWidget* row : rows) {
            m_layout->addWidget(row);
            row->show();
        }
        m_rows = std::move(rows);
    }
    if (m_dropTarget && !m_cards.count(*m_dropTarget)) m_dropTarget.reset();
    placeIndicator();
}

void StepListView::refreshState() {
    for (QWidget* row : m_rows) {
        if (auto* card = qobject_cast<StepCard*>(row))
            card->refreshState();
        else if (auto* frame = qobject_cast<GroupFrame*>(row))
            frame->refreshState();
    }
    m_indicator->update();
}

StepCard* StepListView::cardOf(const std::string& stepId) const {
    if (const auto found = m_cards.find(stepId); found != m_cards.end()) return found->second;
    for (QWidget* row : m_rows) {
        StepCard* card = nullptr;
        if (auto* frame = qobject_cast<GroupFrame*>(row))
            card = frame->content().cardOf(stepId);
        else if (auto* container = qobject_cast<StepCard*>(row))
            card = container->nestedCardOf(stepId);
        if (card) return card;
    }
    return nullptr;
}

GroupFrame* StepListView::frameOf(const std::string& runId) const {
    const auto found = m_frames.find(runId);
    return found == m_frames.end() ? nullptr : found->second;
}

void StepListView::hoverCard(const std::string& stepId, bool entering) {
    m_dropTarget = dropTargetAfterHover(m_dropTarget, stepId, entering);
    placeIndicator();
}

void StepListView::placeIndicator() {
    const auto card = m_dropTarget ? m_cards.find(*m_dropTarget) : m_cards.end();
    if (card == m_cards.end()) {
        m_indicator->hide();
        return;
    }
    // In the gap above the card; the first card of a list has no gap inside the list, which clips its
    // children, so its bar lies on the card's top edge instead of out of sight.
    const QRect bounds = card->second->geometry();
    m_indicator->setGeometry(bounds.x(), std::max(0, bounds.y() - 3), bounds.width(), 2);
    m_indicator->show();
    m_indicator->raise();
}

void StepListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeIndicator();
}

bool StepListView::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The rows move after a layout pass; the bar follows its card.
    if (event->type() == QEvent::LayoutRequest && m_indicator->isVisible()) placeIndicator();
    return handled;
}

} // namespace vantrel
