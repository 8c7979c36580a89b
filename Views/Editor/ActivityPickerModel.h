// Views/Editor/ActivityPickerModel.h: the rows of the activity picker as an item model.
#pragma once

#include "Views/Editor/PickerLogic.h"
#include "Widgets/Icons/IconLogic.h"

#include <QtCore/QAbstractListModel>

#include <set>
#include <string>
#include <vector>

namespace vantrel {

class ActivityCatalog;

/// An adapter from the picker's sections (`pickerSections`) to list rows: each section's title row
/// followed by its entry rows. It holds no rules of its own. GUI thread.
class ActivityPickerModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        typeRole = Qt::UserRole + 1, ///< the entry's type (QString); empty for a title row
        titleRole,                   ///< true for a section title row
        favoriteRole,                ///< true for an entry row whose type is a favourite
        helpRole,                    ///< the entry's hover help (`pickerRowHelp`)
    };

    /// Rows over the catalog, which must outlive the model; they start empty until `show`.
    explicit ActivityPickerModel(const ActivityCatalog& catalog, QObject* parent = nullptr);

    /// Shows the sections for these favourites and this search (the rows are reset).
    void show(const std::set<std::string>& favorites, const PickerSearch& search);

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    /// Display: the entry's name, or the section title in upper case.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The glyph of an entry row (the row must be an entry).
    [[nodiscard]] const GlyphLook& glyphAt(int row) const;
    /// The sections shown now.
    [[nodiscard]] const std::vector<PickerSection>& sections() const { return m_sections; }

private:
    struct Row {
        const CatalogEntry* entry = nullptr; ///< null for a title row
        QString text;
        std::size_t glyph = 0;
        bool favorite = false;
    };

    const ActivityCatalog& m_catalog;
    /// The glyph of each catalog entry, by its index in the catalog, worked out once.
    std::vector<GlyphLook> m_glyphs;
    std::vector<PickerSection> m_sections;
    std::vector<Row> m_rows;
};

} // namespace vantrel
