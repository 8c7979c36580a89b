// Widgets/Controls/BrandLogo.h: the application's logo.
#pragma once

#include <QtWidgets/QWidget>

namespace vantrel {

/// The logo artwork scaled to fit a `size` × `size` square, aspect kept, smoothly. GUI thread.
class BrandLogo : public QWidget {
    Q_OBJECT

public:
    explicit BrandLogo(int size, QWidget* parent = nullptr);
    /// The logo's resource path.
    [[nodiscard]] static QString resourcePath();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vantrel
