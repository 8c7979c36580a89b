// Views/Editor/PendingWidgets.h: TEMPORARY. Stand-ins for the step list, the step editor, the activity
// palette and the activity picker where the editor screen hosts them, until those widgets land; each
// is replaced by the real widget then and this file goes.
#pragma once

#include <QtWidgets/QLabel>

#include <string>

namespace vantrel {

/// Stands where the step editor of one step goes. GUI thread.
class StepEditorPlaceholder : public QLabel {
    Q_OBJECT

public:
    explicit StepEditorPlaceholder(std::string stepId, QWidget* parent = nullptr)
        : QLabel(QStringLiteral("Step editor"), parent)
        , m_stepId(std::move(stepId)) {}
    [[nodiscard]] const std::string& stepId() const { return m_stepId; }

private:
    std::string m_stepId;
};

/// Stands where the step list of a level goes: the level's step names, one a line. GUI thread.
class StepListPlaceholder : public QLabel {
    Q_OBJECT

public:
    explicit StepListPlaceholder(QWidget* parent = nullptr)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
    }
};

/// Stands where the activity palette or the activity picker goes. GUI thread.
class ActivityListPlaceholder : public QLabel {
    Q_OBJECT

public:
    explicit ActivityListPlaceholder(QWidget* parent = nullptr)
        : QLabel(QStringLiteral("Activities"), parent) {
        setAlignment(Qt::AlignTop | Qt::AlignLeft);
        setMargin(12);
    }
};

} // namespace vantrel
