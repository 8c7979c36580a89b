// Views/Editor/PendingWidgets.h: TEMPORARY. Stands where the step list goes in the workflow pane until
// the step list lands; replaced by it then and this file goes.
#pragma once

#include <QtWidgets/QLabel>

namespace vantrel {

/// Stands where the step list of a level goes: the level's step names, one a line. GUI thread.
class StepListPlaceholder : public QLabel {
    Q_OBJECT

public:
    explicit StepListPlaceholder(QWidget* parent = nullptr)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
    }
};

} // namespace vantrel
