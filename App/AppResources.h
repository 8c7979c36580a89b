// App/AppResources.h: where the resources compiled into the application are found.
#pragma once

#include <QtCore/QString>

namespace vantrel::AppResources {

/// The activity catalog in the application's resource tree.
inline QString catalogPath() {
    return QStringLiteral(":/activity-catalog.json");
}

/// The folder of example workflows in the application's resource tree.
inline QString examplesFolder() {
    return QStringLiteral(":/Examples");
}

} // namespace vantrel::AppResources
