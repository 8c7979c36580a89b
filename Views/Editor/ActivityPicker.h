// Views/Editor/ActivityPicker.h: the searchable list of the activity catalog from which steps are added.
#pragma once

#include "Widgets/Theme/Palette.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <set>
#include <string>

class QListView;

namespace vantrel {

class ActivityCatalog;
class ActivityPickerModel;
class ViewContext;
class VantrelTextField;

/// A search field over a list of the catalog: a "Favorites" section, then one section per category,
/// each row the activity's glyph and name. A click on a row calls the pick action with the entry's
/// type; a click on its star (shown while the row is hovered or a favourite) toggles the favourite,
/// which is stored in the settings and shown by every picker on screen. The list follows the search
/// text as it is typed. Rows carry their description and input and output help as hover help.
///
/// Used by the activity palette, the quick-add bar's "All activities" and a branch's "Add step here".
/// The search starts empty each time a picker is made. Rows are painted by a delegate over an item
/// model, never made of one widget each.
///
/// Thread: GUI thread.
class ActivityPicker : public QWidget {
    Q_OBJECT

public:
    using PickAction = std::function<void(const std::string& type)>;

    /// A picker over the catalog (the shared one when none is given, which must outlive the picker).
    ActivityPicker(ViewContext& context, PickAction onPick, const ActivityCatalog* catalog = nullptr,
                   QWidget* parent = nullptr);
    ~ActivityPicker() override;

    [[nodiscard]] VantrelTextField* searchField() const { return m_search; }
    [[nodiscard]] QListView* list() const { return m_list; }
    [[nodiscard]] const ActivityPickerModel& rows() const { return *m_model; }
    /// The favourite types, as stored when the picker was made or last told of a change.
    [[nodiscard]] const std::set<std::string>& favorites() const { return m_favorites; }
    /// The tooltip of a point of the list's viewport: over a row's star "Add to favorites" or "Remove
    /// from favorites" (always); elsewhere on a row its help, only while hover help is on.
    [[nodiscard]] QString tooltipAt(const QPoint& point) const;
    /// Adds or removes the type's favourite, stored as the sorted list.
    void toggleFavorite(const std::string& type);

private:
    void showRows();
    void applyPalette();

    ViewContext& m_context;
    PickAction m_onPick;
    const ActivityCatalog& m_catalog;
    Palette m_palette;
    std::set<std::string> m_favorites;
    VantrelTextField* m_search;
    ActivityPickerModel* m_model;
    QListView* m_list;
};

} // namespace vantrel
