// Views/Editor/ActivityPalette.cpp: the palette's heading, its picker and adding the picked activity.
#include "Views/Editor/ActivityPalette.h"

#include "App/ActivityCatalog.h"
#include "App/AppModel.h"
#include "Views/Editor/ActivityPicker.h"
#include "Views/Editor/StepAdding.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/PanelHeading.h"

#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace vantrel {

ActivityPalette::ActivityPalette(ViewContext& context, AppModel& model, std::string taskId,
                                 const ActivityCatalog* catalog, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(model)
    , m_taskId(std::move(taskId))
    , m_catalog(catalog ? *catalog : ActivityCatalog::shared()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    m_heading = new PanelHeading(
        "bolt", QStringLiteral("Activities"),
        QStringLiteral(
            "Click an activity to add it after the selected step; use the star to keep favorites."),
        static_cast<int>(m_catalog.all().size()), context.palette(), context.hoverHelp(), this);
    column->addWidget(m_heading);
    m_picker = new ActivityPicker(
        context, [this](const std::string& type) { add(type); }, &m_catalog, this);
    column->addWidget(m_picker, 1);
    connect(&context, &ViewContext::paletteChanged, this, &ActivityPalette::applyPalette);
    applyPalette();
}

void ActivityPalette::add(const std::string& type) {
    if (m_model.busy()) return;
    addStepAtSelection(m_model, m_taskId, m_catalog.makeActivity(type));
}

void ActivityPalette::applyPalette() {
    m_heading->setViewPalette(m_context.palette());
    setWindowColor(*this, m_context.palette().background);
    setAutoFillBackground(true);
}

} // namespace vantrel
