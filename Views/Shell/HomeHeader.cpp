// Views/Shell/HomeHeader.cpp: the home header's row.
#include "Views/Shell/HomeHeader.h"

#include "App/AppModel.h"
#include "Views/Shell/HeaderControls.h"
#include "Views/Shell/HeaderLogic.h"
#include "Views/Shell/ShellStyle.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/BrandLogo.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace vantrel {

HomeHeader::HomeHeader(AppModel& model, ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setFixedHeight(kHomeHeaderHeight);
    const Palette& palette = context.palette();
    auto* row = new QHBoxLayout(this);
    // The window manager keeps its own title bar, so the leading side needs no room for window buttons.
    row->setContentsMargins(kHomeHeaderTrailingInset, 0, kHomeHeaderTrailingInset, 1);
    row->setSpacing(0);
    row->addWidget(new BrandLogo(36, this));
    row->addSpacing(12);
    row->addWidget(
        styledLabel(QStringLiteral("Orvo Vantrel"), 16, QFont::DemiBold, TextRole::text, palette, this));
    row->addSpacing(12);
    row->addWidget(styledLabel(QStringLiteral("Attended automation"), 12, QFont::Normal, TextRole::muted,
                               palette, this));
    row->addStretch(1);
    m_pill = new ReadinessPill(model, context, this);
    row->addWidget(m_pill);
    row->addWidget(new ThemeButton(context, this));
    row->addWidget(new HoverHelpButton(context, this));
    m_settings = new IconButton("gearshape", QStringLiteral("Settings"), palette, 36, 15, std::nullopt, this);
    row->addWidget(m_settings);
    connect(m_settings, &IconButton::clicked, this, [&model] { model.setShowSettings(true); });
    connect(&context, &ViewContext::paletteChanged, this,
            [this] { restyleTree(*this, m_context.palette()); });
}

void HomeHeader::paintEvent(QPaintEvent*) {
    paintHeaderBackground(*this, m_context.palette());
}

} // namespace vantrel
