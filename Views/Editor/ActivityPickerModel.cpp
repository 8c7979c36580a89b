// Views/Editor/ActivityPickerModel.cpp: the picker's sections flattened into list rows.
#include "Views/Editor/ActivityPickerModel.h"

#include "App/ActivityCatalog.h"
#include "Widgets/Icons/IconLogic.h"

namespace vantrel {

ActivityPickerModel::ActivityPickerModel(const ActivityCatalog& catalog, QObject* parent)
    : QAbstractListModel(parent)
    , m_catalog(catalog) {
    m_glyphs.reserve(catalog.all().size());
    for (const CatalogEntry& entry : catalog.all())
        m_glyphs.push_back(glyphLook(entry.icon, entry.color));
}

void ActivityPickerModel::show(const std::set<std::string>& favorites, const PickerSearch& search) {
    beginResetModel();
    m_sections = pickerSections(m_catalog, favorites, search);
    m_rows.clear();
    const CatalogEntry* first = m_catalog.all().data();
    for (const PickerSection& section : m_sections) {
        m_rows.push_back({nullptr, QString::fromStdString(section.title).toUpper(), 0, false});
        for (const CatalogEntry* entry : section.entries)
            m_rows.push_back({entry, QString::fromStdString(entry->name),
                              static_cast<std::size_t>(entry - first), favorites.contains(entry->type)});
    }
    endResetModel();
}

int ActivityPickerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ActivityPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return row.text;
    case typeRole:
        return row.entry ? QString::fromStdString(row.entry->type) : QString();
    case titleRole:
        return row.entry == nullptr;
    case favoriteRole:
        return row.favorite;
    case helpRole:
        return row.entry ? QString::fromStdString(pickerRowHelp(*row.entry)) : QString();
    default:
        return {};
    }
}

const GlyphLook& ActivityPickerModel::glyphAt(int row) const {
    return m_glyphs[m_rows[static_cast<std::size_t>(row)].glyph];
}

} // namespace vantrel
