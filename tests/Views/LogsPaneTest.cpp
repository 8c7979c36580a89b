// Tests of the logs pane widget: placeholder, appended lines with colours and muted times outside the
// selection, following the newest line, and mirroring a cleared log.
#include "Views/Editor/LogsPane.h"

#include "TestSupport/ViewTestKit.h"
#include "VantrelCore/Document/Workflow.h"
#include "Widgets/Theme/ThemeLogic.h"

#include "EditorFixture.h"
#include <QtCore/QCoreApplication>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>

namespace vantrel::viewtest {
namespace {

class LogsPaneTest : public EditorFixture {
protected:
    void SetUp() override {
        writeProject("a", projectJSON("A", ""));
        writeProject("b", projectJSON("B", ""));
        makeModel();
    }

    LogLine line(std::string text, LogLevel level = LogLevel::info) {
        return {"line-" + std::to_string(m_next++),
                std::chrono::system_clock::time_point(std::chrono::seconds(1772629509)), std::move(text),
                level};
    }

    std::unique_ptr<LogsPane> makePane() {
        auto pane = std::make_unique<LogsPane>(*context, *model);
        pane->resize(320, 220);
        pane->show();
        return pane;
    }

    static QStringList blocks(const LogsPane& pane) {
        QStringList texts;
        for (QTextBlock block = pane.view()->document()->begin(); block.isValid(); block = block.next())
            texts << block.text();
        return texts;
    }

    // The colour a line is drawn in: its own, or else the view's text colour.
    static QColor drawnColor(const LogsPane& pane, const QTextBlock& block) {
        const QTextCharFormat format = block.begin().fragment().charFormat();
        return format.hasProperty(QTextFormat::ForegroundBrush)
                   ? format.foreground().color()
                   : pane.view()->palette().color(QPalette::Text);
    }

    int m_next = 0;
};

TEST_F(LogsPaneTest, PlaceholderThenLinesColouredByLevel) {
    auto pane = makePane();
    EXPECT_EQ(pane->view()->placeholderText(), "Run messages appear here.");
    EXPECT_TRUE(pane->view()->document()->isEmpty());
    EXPECT_EQ(pane->lineCount(), 0);

    model->appendLog(line("Started “A”"));
    model->appendLog(line("Careful", LogLevel::warning));
    model->appendLog(line("Broken", LogLevel::error));
    model->appendLog(line("two\nlines", LogLevel::debug));
    // The lines arrive together on the next turn of the event loop.
    EXPECT_EQ(pane->lineCount(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(pane->lineCount(), 4);
    EXPECT_EQ(blocks(*pane), (QStringList{"Started “A”", "Careful", "Broken",
                                          QString("two") + QChar(QChar::LineSeparator) + "lines"}));

    const QColor expected[] = {context->palette().text, attentionColor(), dangerColor(),
                               context->palette().text};
    QTextBlock block = pane->view()->document()->begin();
    for (const QColor& colour : expected) {
        SCOPED_TRACE(block.text().toStdString());
        EXPECT_EQ(drawnColor(*pane, block), colour);
        block = block.next();
    }
    EXPECT_EQ(pane->timeText(0).toStdString(), LogTimeFormatter().text(line("").time));
    testsupport::grabScreen(*pane, "logs-pane");
}

// A long run must not lay out its earlier lines again for every batch: each batch only adds at the end.
TEST_F(LogsPaneTest, BatchesAppendWithoutTouchingEarlierLines) {
    auto pane = makePane();
    for (int i = 0; i < 50; ++i)
        model->appendLog(line("first batch " + std::to_string(i)));
    QCoreApplication::processEvents();
    QTextDocument* document = pane->view()->document();
    struct Change {
        int from, removed, added;
    };
    std::vector<Change> changes;
    QObject::connect(document, &QTextDocument::contentsChange, [&](int from, int removed, int added) {
        changes.push_back({from, removed, added});
    });
    for (int batch = 0; batch < 3; ++batch) {
        const int end = document->characterCount() - 1;
        changes.clear();
        for (int i = 0; i < 20; ++i)
            model->appendLog(line("batch " + std::to_string(batch) + " line " + std::to_string(i)));
        QCoreApplication::processEvents();
        ASSERT_FALSE(changes.empty());
        for (const Change& change : changes) {
            EXPECT_GE(change.from, end);
            EXPECT_EQ(change.removed, 0);
        }
    }
    EXPECT_EQ(pane->lineCount(), 110);
    EXPECT_EQ(document->blockCount(), 110);
}

TEST_F(LogsPaneTest, SelectingEverythingCopiesTheTextsWithoutTimes) {
    auto pane = makePane();
    model->appendLog(line("first"));
    model->appendLog(line("second", LogLevel::error));
    pane->synchronize();
    pane->view()->selectAll();
    EXPECT_EQ(pane->view()->textCursor().selection().toPlainText(), "first\nsecond");
    EXPECT_TRUE(pane->view()->isReadOnly());
}

TEST_F(LogsPaneTest, FollowsTheNewestLineWheneverTheCountChanges) {
    for (int i = 0; i < 200; ++i)
        model->appendLog(line("before " + std::to_string(i)));
    auto pane = makePane();
    QScrollBar* bar = pane->view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0) << "first showing does not scroll";

    model->appendLog(line("new"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setValue(0);
    model->appendLog(line("newer"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(pane->lineCount(), 202);
}

// A run that logs more lines than the model keeps: the pane ends up holding exactly the model's lines,
// the "Started" line, the count of dropped lines and the newest ones.
TEST_F(LogsPaneTest, LongRunShowsWhatTheModelKeeps) {
    std::vector<Activity> steps;
    const std::size_t count = AppModel::kLogLimit + 20000;
    steps.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        steps.push_back(Activity("log", "Log", JSONObject{{"message", "line " + std::to_string(i)}}));
    Workflow("Long", std::move(steps)).save(tasksFolder() + "/long.vantrel.json");
    model->store().load();
    const std::string taskId = idOf("Long");
    model->open(taskId);
    auto pane = makePane();
    model->run(taskId);
    ASSERT_TRUE(model->isRunning());
    // Once the model keeps no more lines the count stays the same; the user scrolls up meanwhile and
    // the newest lines still bring the view back to the end.
    QScrollBar* bar = pane->view()->verticalScrollBar();
    bool scrolledUp = false;
    while (model->isRunning()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!scrolledUp && model->isRunning() && model->log().size() >= AppModel::kLogLimit + 2) {
            pane->synchronize();
            bar->setValue(0);
            scrolledUp = true;
        }
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(scrolledUp);

    const std::vector<LogLine>& log = model->log();
    ASSERT_GT(log.size(), 2u);
    EXPECT_LE(log.size(), AppModel::kLogLimit + 2);
    ASSERT_EQ(pane->lineCount(), static_cast<int>(log.size()));
    QTextBlock block = pane->view()->document()->begin();
    for (std::size_t i = 0; i < log.size(); ++i, block = block.next()) {
        if (block.text().toStdString() != log[i].text) {
            ADD_FAILURE() << "line " << i << ": " << block.text().toStdString() << " instead of "
                          << log[i].text;
            break;
        }
    }
    EXPECT_NE(log[1].text.find("earlier lines"), std::string::npos) << log[1].text;
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(LogsPaneTest, HoldsExactlyWhatTheModelHolds) {
    auto pane = makePane();
    model->select(model->store().tasks()[0].id);
    model->appendLog(line("old run"));
    pane->synchronize();
    ASSERT_EQ(pane->lineCount(), 1);
    // Selecting another project clears the last run's log.
    model->select(model->store().tasks()[1].id);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->lineCount(), 0);
    EXPECT_TRUE(pane->view()->document()->isEmpty());
    model->appendLog(line("new run"));
    pane->synchronize();
    EXPECT_EQ(blocks(*pane), QStringList{"new run"});
}

} // namespace
} // namespace vantrel::viewtest
