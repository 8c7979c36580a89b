// Views/Editor/StepEditorPlaceholder.h: TEMPORARY. Stands where the step editor goes in the inspector
// until the step editor lands; replaced by it then.
#pragma once

#include <QtWidgets/QLabel>

#include <string>

namespace vantrel {

/// A muted line naming the step whose editor goes here. GUI thread.
class StepEditorPlaceholder : public QLabel {
    Q_OBJECT

public:
    StepEditorPlaceholder(std::string stepId, QWidget* parent = nullptr)
        : QLabel(QStringLiteral("Step editor"), parent)
        , m_stepId(std::move(stepId)) {}
    [[nodiscard]] const std::string& stepId() const { return m_stepId; }

private:
    std::string m_stepId;
};

} // namespace vantrel
