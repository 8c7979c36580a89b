// Views/Editor/IssueList.h: the workflow pane's box of validation findings.
#pragma once

#include "VantrelCore/Runner/RunEvent.h"

#include <QtWidgets/QWidget>

#include <vector>

class QVBoxLayout;

namespace vantrel {

/// One line per finding, in the order given: a blocking finding with the octagon, its text and symbol in
/// the danger colour, any other with the triangle in the attention colour, all at 12; the box fills the width
/// on a rounded tint of the attention colour. Hidden while there are no findings. GUI thread.
class IssueList : public QWidget {
    Q_OBJECT

public:
    explicit IssueList(QWidget* parent = nullptr);
    /// Shows these findings; the same list again changes nothing.
    void setIssues(const std::vector<RunIssue>& issues);
    [[nodiscard]] const std::vector<RunIssue>& issues() const { return m_issues; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<RunIssue> m_issues;
    QVBoxLayout* m_lines;
};

} // namespace vantrel
