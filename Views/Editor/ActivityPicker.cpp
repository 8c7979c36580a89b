// Views/Editor/ActivityPicker.cpp: the picker's search, its list view and the delegate that paints rows.
#include "Views/Editor/ActivityPicker.h"

#include "App/ActivityCatalog.h"
#include "App/Settings.h"
#include "Views/Editor/ActivityPickerModel.h"
#include "Views/Editor/PickerLogic.h"
#include "Views/Shell/ViewContext.h"
#include "Widgets/Controls/VantrelTextField.h"
#include "Widgets/Icons/IconRenderer.h"
#include "Widgets/Theme/ThemeFonts.h"

#include <QtGui/QHelpEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace vantrel {

namespace {

const QString kAddFavorite = QStringLiteral("Add to favorites");
const QString kRemoveFavorite = QStringLiteral("Remove from favorites");

bool isTitle(const QModelIndex& index) {
    return index.data(ActivityPickerModel::titleRole).toBool();
}

QRectF rowBounds(const QRect& item) {
    return QRectF(item).adjusted(0, 0, 0, -kPickerRowGap);
}

// Paints title and entry rows from the pure row layout.
class PickerDelegate : public QStyledItemDelegate {
public:
    PickerDelegate(const ActivityPickerModel& model, const Palette& palette, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
        , m_palette(palette) {}

    void setPalette(const Palette& palette) { m_palette = palette; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (isTitle(index)) {
            painter->setFont(uiFont(10, QFont::DemiBold));
            painter->setPen(m_palette.muted);
            const QRectF text = QRectF(option.rect).adjusted(6, kPickerTitleAbove, -6, -kPickerTitleBelow);
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
            painter->restore();
            return;
        }
        const PickerRowLayout layout = layoutPickerRow(rowBounds(option.rect));
        const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
        const bool favorite = index.data(ActivityPickerModel::favoriteRole).toBool();
        if (hovered) {
            QPainterPath shape;
            shape.addRoundedRect(layout.background, 6, 6);
            painter->fillPath(shape, m_palette.secondary);
        }
        paintGlyph(*painter, layout.glyph.topLeft(), layout.glyph.width(), m_model.glyphAt(index.row()));
        painter->setFont(uiFont(12));
        painter->setPen(m_palette.text);
        const QString name = painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                               static_cast<int>(layout.name.width()));
        painter->drawText(layout.name, Qt::AlignLeft | Qt::AlignVCenter, name);
        if (hovered || favorite)
            paintIcon(*painter, layout.star.adjusted(1.5, 1.5, -1.5, -1.5),
                      iconForSymbolOrPuzzle(favorite ? "star.fill" : "star"),
                      favorite ? m_palette.accent : m_palette.muted);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (isTitle(index))
            return {option.rect.width(), kPickerTitleAbove +
                                             QFontMetrics(uiFont(10, QFont::DemiBold)).height() +
                                             kPickerTitleBelow};
        return {option.rect.width(), kPickerRowHeight + kPickerRowGap};
    }

private:
    const ActivityPickerModel& m_model;
    Palette m_palette;
};

// The list: a click on a row's star toggles the favourite, anywhere else on an entry row picks it; the
// star's tooltip is always shown, a row's help only while hover help is on.
class PickerListView : public QListView {
public:
    PickerListView(ViewContext& context, std::function<void(const QModelIndex&, bool onStar)> clicked,
                   QWidget* parent)
        : QListView(parent)
        , m_context(context)
        , m_clicked(std::move(clicked)) {
        setMouseTracking(true);
        viewport()->setAttribute(Qt::WA_Hover);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setUniformItemSizes(false);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton) return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (!index.isValid() || isTitle(index)) return;
        m_clicked(index, onStar(index, event->position()));
    }

    bool viewportEvent(QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return QListView::viewportEvent(event);
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = tooltipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(indexAt(help->pos())));
        return true;
    }

public:
    QString tooltipAt(const QPoint& point) const {
        const QModelIndex index = indexAt(point);
        if (!index.isValid() || isTitle(index)) return {};
        if (onStar(index, point))
            return index.data(ActivityPickerModel::favoriteRole).toBool() ? kRemoveFavorite : kAddFavorite;
        return m_context.hoverHelp().isOn() ? index.data(ActivityPickerModel::helpRole).toString()
                                            : QString();
    }

private:
    bool onStar(const QModelIndex& index, const QPointF& point) const {
        return layoutPickerRow(rowBounds(visualRect(index))).star.adjusted(-3, -3, 3, 3).contains(point);
    }

    ViewContext& m_context;
    std::function<void(const QModelIndex&, bool onStar)> m_clicked;
};

} // namespace

ActivityPicker::ActivityPicker(ViewContext& context, PickAction onPick, const ActivityCatalog* catalog,
                               QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_onPick(std::move(onPick))
    , m_catalog(catalog ? *catalog : ActivityCatalog::shared())
    , m_palette(context.palette())
    , m_search(new VantrelTextField(QStringLiteral("Search activities..."), m_palette,
                                    TextFieldAxis::horizontal, false, this))
    , m_model(new ActivityPickerModel(m_catalog, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_search);

    m_list = new PickerListView(
        context,
        [this](const QModelIndex& index, bool onStar) {
            const std::string type = index.data(ActivityPickerModel::typeRole).toString().toStdString();
            if (onStar) {
                toggleFavorite(type);
            } else if (m_onPick) {
                const PickAction action = m_onPick;
                action(type);
            }
        },
        this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PickerDelegate(*m_model, m_palette, m_list));
    column->addWidget(m_list, 1);

    connect(m_search, &VantrelTextField::edited, this, &ActivityPicker::showRows);
    connect(&context, &ViewContext::favoritesChanged, this, [this] {
        m_favorites = parseFavorites(m_context.settings().favoriteActivities());
        showRows();
    });
    connect(&context, &ViewContext::paletteChanged, this, [this] {
        m_palette = m_context.palette();
        applyPalette();
    });
    m_favorites = parseFavorites(m_context.settings().favoriteActivities());
    applyPalette();
    showRows();
}

ActivityPicker::~ActivityPicker() = default;

void ActivityPicker::toggleFavorite(const std::string& type) {
    m_context.setFavoriteActivities(toggledFavorites(m_context.settings().favoriteActivities(), type));
}

QString ActivityPicker::tooltipAt(const QPoint& point) const {
    return static_cast<const PickerListView*>(m_list)->tooltipAt(point);
}

void ActivityPicker::showRows() {
    m_model->show(m_favorites, PickerSearch(m_search->text().toStdString()));
}

void ActivityPicker::applyPalette() {
    m_search->setViewPalette(m_palette);
    static_cast<PickerDelegate*>(m_list->itemDelegate())->setPalette(m_palette);
    for (QWidget* widget : {static_cast<QWidget*>(this), m_list->viewport()}) {
        QPalette colors = widget->palette();
        colors.setColor(QPalette::Window, m_palette.background);
        colors.setColor(QPalette::Base, m_palette.background);
        widget->setPalette(colors);
        widget->setAutoFillBackground(true);
    }
    m_list->viewport()->update();
}

} // namespace vantrel
