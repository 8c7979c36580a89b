// tests/TestSupport/ViewTestKit.cpp: the view context over temporary folders and the screenshot helpers.
#include "TestSupport/ViewTestKit.h"

#include "App/AppModel.h"
#include "App/Settings.h"
#include "App/TaskStore.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/FakeUiServices.h"
#include "Views/Shell/ViewContext.h"

#include "TestSupport/TestPaths.h"
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <filesystem>

namespace vantrel::testsupport {

namespace {

// The settings file with the data folder set to `folder`, as a user would set it by hand.
std::unique_ptr<QSettings> settingsIn(const TemporaryFolder& folder) {
    auto store =
        std::make_unique<QSettings>(QString::fromStdString(folder / "settings.ini"), QSettings::IniFormat);
    store->setValue(QString::fromUtf8(Settings::name(SettingKey::dataFolder).data()),
                    QString::fromStdString(folder.path()));
    return store;
}

} // namespace

ViewTestKit::ViewTestKit()
    : m_folder("vantrel-views-")
    , m_settings(std::make_unique<Settings>(settingsIn(m_folder)))
    , m_ui(std::make_unique<FakeUiServices>())
    , m_desktop(std::make_unique<FakeDesktopServices>())
    , m_model(std::make_unique<AppModel>(*m_settings, *m_ui, *m_desktop,
                                         std::make_unique<TaskStore>(m_folder / "Tasks")))
    , m_context(std::make_unique<ViewContext>(*m_settings, m_model->store())) {}

ViewTestKit::~ViewTestKit() = default;

TaskStore& ViewTestKit::store() const {
    return m_model->store();
}

QImage grabScreen(QWidget& widget, std::string_view name) {
    widget.ensurePolished();
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const std::filesystem::path folder = testsupport::kTestScreens;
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
