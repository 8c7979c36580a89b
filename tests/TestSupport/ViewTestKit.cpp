// tests/TestSupport/ViewTestKit.cpp: the view context over temporary folders and the screenshot helpers.
#include "TestSupport/ViewTestKit.h"

#include "App/Settings.h"
#include "App/TaskStore.h"
#include "Views/Shell/ViewContext.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

namespace vantrel::testsupport {

ViewTestKit::ViewTestKit()
    : m_folder("vantrel-views-")
    , m_settings(std::make_unique<Settings>(std::make_unique<QSettings>(
          QString::fromStdString(m_folder / "settings.ini"), QSettings::IniFormat)))
    , m_store(std::make_unique<TaskStore>(m_folder / "Tasks"))
    , m_context(std::make_unique<ViewContext>(*m_settings, *m_store)) {}

ViewTestKit::~ViewTestKit() = default;

QImage grabScreen(QWidget& widget, std::string_view name) {
    widget.ensurePolished();
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const std::filesystem::path folder = VANTREL_TEST_SCREENS;
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (std::string(name) + ".png")).string()), "PNG");
    return image;
}

std::string argbText(const QColor& color) {
    return color.name(QColor::HexArgb).toUpper().toStdString();
}

bool closeColors(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace vantrel::testsupport
