// Views/Editor/FlowRow.h: a layout that wraps its items onto further lines when it is narrow.
#pragma once

#include <QtWidgets/QLayout>

#include <vector>

namespace vantrel {

/// Items at their size hints, in order, `spacing` apart on a line and between lines, wrapping as
/// `measureFlow` and `placeFlow` say; its height follows its width. GUI thread.
class FlowRow : public QLayout {
public:
    explicit FlowRow(int spacing, QWidget* parent = nullptr);
    ~FlowRow() override;
    FlowRow(const FlowRow&) = delete;
    FlowRow& operator=(const FlowRow&) = delete;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    /// Everything on one line.
    [[nodiscard]] QSize sizeHint() const override;
    /// As wide as the widest item (which then sits alone on its line).
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    [[nodiscard]] std::vector<QSize> itemSizes() const;

    std::vector<QLayoutItem*> m_items;
    int m_spacing;
};

} // namespace vantrel
