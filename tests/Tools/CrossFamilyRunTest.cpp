// tests/Tools/CrossFamilyRunTest.cpp: workflows that chain step families the way a user would, run end to
// end through the headless tool, so that faults between families (one step's output fed to another) show.
#include "TestSupport/Loopback.h"
#include "TestSupport/TemporaryFolder.h"
#include "TestSupport/ToolCheck.h"
#include "TestSupport/ToolProcess.h"
#include "VantrelCore/Document/JSONValue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using testsupport::missingTool;
using testsupport::Tool;

struct ToolRun {
    int exitCode = -1;
    std::vector<std::string> lines; // standard output and standard error, as they came

    // The value of the last variable event for `name`.
    [[nodiscard]] std::optional<std::string> lastValue(const std::string& name) const {
        std::optional<std::string> found;
        for (const std::string& line : lines) {
            const JSONValue event = JSONValue::parse(line);
            if (*event["type"] == JSONValue("variable") && *event["name"] == JSONValue(name)) {
                found = event["value"]->stringValue();
            }
        }
        return found;
    }

    [[nodiscard]] std::vector<std::string> logTexts() const {
        std::vector<std::string> texts;
        for (const std::string& line : lines) {
            const JSONValue event = JSONValue::parse(line);
            if (*event["type"] == JSONValue("log")) texts.push_back(*event["text"]->stringValue());
        }
        return texts;
    }

    [[nodiscard]] std::string all() const {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }
};

// Runs the tool on the file with both output streams on one pipe, so nothing it prints escapes the test.
ToolRun runTool(const std::string& file) {
    testsupport::ToolProcessOptions options;
    options.mergeErrors = true;
    testsupport::ToolProcessResult result = testsupport::runToolProcess(file, options);
    ToolRun run;
    run.exitCode = result.exitCode;
    run.lines = std::move(result.lines);
    return run;
}

std::string workflowFile(const std::string& steps, const std::string& variables = "[]") {
    return R"({"format":"orvo-vantrel-workflow","version":1,"name":"Cross family","variables":)" + variables +
           R"(,"activities":)" + steps + "}";
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWhole(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

constexpr const char* kCompleted = R"({"type":"outcome","outcome":"completed"})";

// The tool exited 0 and its last line is the completed outcome.
void expectCompleted(const ToolRun& run) {
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), kCompleted);
}

// A CSV export is read into a table, narrowed and sorted, walked row by row with a running total kept
// by arithmetic on each row's cell, and written back out as CSV.
TEST(CrossFamilyRunTest, CSVThroughTableAndRowLoopBackToCSV) {
    const testsupport::TemporaryFolder folder("orvo-cross-csv-");
    writeWhole(folder / "orders.csv", "\xEF\xBB\xBFOrder,Region,Amount,Total\r\n"
                                      "A-3,North,12.5,\r\n"
                                      "A-1,South,100,\r\n"
                                      "A-2,North,7,\r\n"
                                      "\"A-0, rush\",North,0.25,\r\n");
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file, workflowFile(R"([
        {"id":"r","type":"csv_operation","properties":{"operation":"read","filePath":"{{dir}}/orders.csv","variable":"orders"}},
        {"id":"f","type":"datatable_filter","properties":{"tableVariable":"orders","column":"Region","operator":"equals","value":"North","saveToVariable":"north"}},
        {"id":"s","type":"datatable_sort","properties":{"tableVariable":"north","column":"Order","direction":"asc"}},
        {"id":"loop","type":"for_each_row","properties":{"tableVariable":"north"},"activities":[
            {"id":"g","type":"datatable_get_cell","properties":{"tableVariable":"north","rowIndex":"{{RowIndex}}","columnName":"Amount","saveToVariable":"amount"}},
            {"id":"m","type":"math_operation","properties":{"operation":"add","operand1":"total","operand2":"{{amount}}","saveToVariable":"total"}},
            {"id":"c","type":"datatable_set_cell","properties":{"tableVariable":"north","rowIndex":"{{RowIndex}}","columnName":"Total","value":"{{total}}"}}
        ]},
        {"id":"w","type":"csv_operation","properties":{"operation":"write","filePath":"{{dir}}/north.csv","variable":"north","delimiter":";"}},
        {"id":"t","type":"write_file","properties":{"filePath":"{{dir}}/summary.txt","content":"North total {{total}}"}},
        {"id":"a","type":"read_file","properties":{"filePath":"{{dir}}/summary.txt","saveToVariable":"summary"}}
    ])",
                                  R"([{"name":"dir","value":")" + folder.path() +
                                      R"("},{"name":"total","value":"0"}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    EXPECT_EQ(readWhole(folder / "north.csv"), "\"Order\";\"Region\";\"Amount\";\"Total\"\r\n"
                                               "\"A-0, rush\";\"North\";\"0.25\";\"0.25\"\r\n"
                                               "\"A-2\";\"North\";\"7\";\"7.25\"\r\n"
                                               "\"A-3\";\"North\";\"12.5\";\"19.75\"\r\n");
    EXPECT_EQ(run.lastValue("summary"), "North total 19.75");
    // The byte-order mark is not part of the first header, and filtering left the source table as read.
    EXPECT_EQ(run.lastValue("orders"),
              R"({"columns":["Order","Region","Amount","Total"],"rows":[)"
              R"({"Order":"A-3","Region":"North","Amount":"12.5","Total":""},)"
              R"({"Order":"A-1","Region":"South","Amount":"100","Total":""},)"
              R"({"Order":"A-2","Region":"North","Amount":"7","Total":""},)"
              R"({"Order":"A-0, rush","Region":"North","Amount":"0.25","Total":""}]})");
}

// A command's output is picked apart with a regular expression, and a step that fails once is retried
// until it succeeds, so the run completes.
TEST(CrossFamilyRunTest, CommandOutputRegexAndRetriedFailure) {
    // The shell script runs with zsh.
    if (const auto missing = missingTool(Tool::zsh)) GTEST_SKIP() << *missing;
    const testsupport::TemporaryFolder folder("orvo-cross-cmd-");
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file, workflowFile(R"([
        {"id":"c","type":"run_command","properties":{"command":"printf 'order 12345 shipped\\n'","shell":"sh","saveToVariable":"out"}},
        {"id":"x","type":"regex","properties":{"operation":"match","input":"{{out}}","pattern":"[0-9]+","saveToVariable":"orderNo"}},
        {"id":"v","type":"set_variable","properties":{"variableName":"label","value":"Order #{{orderNo}}"}},
        {"id":"s","type":"run_script","properties":{"language":"shell","code":"echo \"$PWD\"","workingDir":"{{dir}}","saveToVariable":"where"}},
        {"id":"tc","type":"try_catch","properties":{"catchAction":"retry","maxRetries":2,"errorVariable":"lastError"},
         "tryBlock":[
            {"id":"once","type":"run_command","properties":{"command":"test -f flag || { touch flag; echo not yet >&2; exit 3; }","shell":"sh","workingDir":"{{dir}}"}}
         ],
         "catchBlock":[
            {"id":"n","type":"math_operation","properties":{"operation":"add","operand1":"failures","operand2":"1","saveToVariable":"failures"}}
         ]},
        {"id":"l","type":"log","properties":{"message":"{{label}} after {{failures}} failures"}}
    ])",
                                  R"([{"name":"dir","value":")" + folder.path() +
                                      R"("},{"name":"failures","value":"0"}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    EXPECT_EQ(run.lastValue("orderNo"), "12345");
    EXPECT_EQ(run.lastValue("label"), "Order #12345");
    EXPECT_EQ(run.lastValue("failures"), "1");
    EXPECT_TRUE(run.lastValue("lastError").has_value());
    EXPECT_EQ(run.logTexts(), std::vector<std::string>{"Order #12345 after 1 failures"});
    EXPECT_TRUE(std::filesystem::exists(folder / "flag"));
}

// Rows made in a real SQLite file by the database step are queried back with a parameter, reshaped row by
// row with text and JSON steps into a new table, written to a workbook and read back from it.
TEST(CrossFamilyRunTest, DatabaseRowsThroughTextStepsIntoAWorkbookAndBack) {
    // The workbook is packed with zip and read back with unzip.
    if (const auto missing = missingTool({Tool::zip, Tool::unzip})) GTEST_SKIP() << *missing;
    const testsupport::TemporaryFolder folder("orvo-cross-db-");
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file, workflowFile(R"J([
        {"id":"d1","type":"database_query","properties":{"mode":"execute","connectionString":"{{dir}}/staff.db","query":"CREATE TABLE staff(name TEXT, city TEXT, salary REAL)"
}
},
        {"id":"d2","type":"database_query","properties":{"mode":"execute","connectionString":"{{dir}}/staff.db","query":"INSERT INTO staff VALUES ('ada lovelace','London',5200.5),('alan turing','Wilmslow',4800),(:name,:city,:salary)","parameters":"{\"name\":\"{{newName}}\",\"city\":\"Arlington\",\"salary\":6100}"}},
        {"id":"d3","type":"database_query","properties":{"connectionString":"{{dir}}/staff.db","query":"SELECT name, city, salary FROM staff WHERE salary > :min ORDER BY name","parameters":"{\"min\":5000}","saveToVariable":"rich"}},
        {"id":"t","type":"datatable_create","properties":{"columns":"Name, City, Pay","saveToVariable":"sheet"}},
        {"id":"loop","type":"for_each_row","properties":{"tableVariable":"rich","rowVariable":"person"},"activities":[
            {"id":"n","type":"parse_data","properties":{"sourceVariable":"person","query":"$.name","saveToVariable":"name"}},
            {"id":"u","type":"string_operation","properties":{"operation":"uppercase","input":"{{name}}","saveToVariable":"upper"}},
            {"id":"c","type":"datatable_get_cell","properties":{"tableVariable":"rich","rowIndex":"{{RowIndex}}","columnName":"city","saveToVariable":"city"}},
            {"id":"s","type":"datatable_get_cell","properties":{"tableVariable":"rich","rowIndex":"{{RowIndex}}","columnName":"salary","saveToVariable":"salary"}},
            {"id":"a","type":"datatable_add_row","properties":{"tableVariable":"sheet","rowData":"{\"Name\":\"{{upper}}\",\"City\":\"{{city}}\",\"Pay\":{{salary}}}"}}
        ]},
        {"id":"w","type":"excel_write","properties":{"filePath":"{{dir}}/people.xlsx","sheetName":"People","dataVariable":"sheet"}},
        {"id":"r","type":"excel_read","properties":{"filePath":"{{dir}}/people.xlsx","sheetName":"People","saveToVariable":"back"}}
    ])J",
                                  R"([{"name":"dir","value":")" + folder.path() +
                                      R"("},{"name":"newName","value":"grace hopper"}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    const std::string written = R"({"columns":["Name","City","Pay"],"rows":[)"
                                R"({"Name":"ADA LOVELACE","City":"London","Pay":5200.5},)"
                                R"({"Name":"GRACE HOPPER","City":"Arlington","Pay":6100}]})";
    EXPECT_EQ(run.lastValue("sheet"), written);
    EXPECT_EQ(run.lastValue("back"), written);
}

// Files listed in an inbox are read one by one in a collection loop, their amounts pulled out with regular
// expressions and summed, urgent ones moved to their own folder, and a summary dictionary written as JSON.
TEST(CrossFamilyRunTest, InboxFilesThroughRegexMathAndMovesIntoAJSONSummary) {
    const testsupport::TemporaryFolder folder("orvo-cross-inbox-");
    std::filesystem::create_directory(folder / "inbox");
    writeWhole(folder / "inbox/b.txt", "Invoice B\nTotal due: 20.50 EUR\n");
    writeWhole(folder / "inbox/a.txt", "URGENT\nInvoice A\nTotal due: 1.25 EUR\n");
    writeWhole(folder / "inbox/c.txt", "Invoice C, URGENT\nTotal due: 100.00 EUR\n");
    writeWhole(folder / "inbox/notes.md", "Total due: 999.99\n");
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file,
               workflowFile(R"J([
        {"id":"mk","type":"file_operation","properties":{"operation":"create_folder","sourcePath":"{{dir}}/urgent"}},
        {"id":"ls","type":"list_files","properties":{"folderPath":"{{dir}}/inbox","filter":"*.txt","saveToVariable":"files"}},
        {"id":"loop","type":"loop","properties":{"loopType":"collection","collection":"files","itemVariable":"path"},"activities":[
            {"id":"rd","type":"read_file","properties":{"filePath":"{{path}}","saveToVariable":"text"}},
            {"id":"am","type":"regex","properties":{"operation":"match","input":"{{text}}","pattern":"[0-9]+\\.[0-9]{2}","saveToVariable":"amount"}},
            {"id":"sm","type":"math_operation","properties":{"operation":"add","operand1":"sum","operand2":"amount","saveToVariable":"sum"}},
            {"id":"ur","type":"regex","properties":{"operation":"test","input":"{{text}}","pattern":"\\bURGENT\\b","saveToVariable":"urgent"}},
            {"id":"nm","type":"regex","properties":{"operation":"replace","input":"{{path}}","pattern":"^.*/","replaceWith":"","saveToVariable":"name"}},
            {"id":"if","type":"if","properties":{"variable":"urgent","operator":"equals","value":"true"},
             "thenBranch":[{"id":"mv","type":"file_operation","properties":{"operation":"move","sourcePath":"{{path}}","destPath":"{{dir}}/urgent/{{name}}"}}],
             "elseBranch":[{"id":"ad","type":"list_add_item","properties":{"listVariable":"normal","item":"{{name}}"}}]}
        ]},
        {"id":"d1","type":"dict_set_key","properties":{"dictVariable":"summary","key":"total","value":"{{sum}}"}},
        {"id":"d2","type":"dict_set_key","properties":{"dictVariable":"summary","key":"normal","value":"{{normal}}"}},
        {"id":"jw","type":"json_operation","properties":{"operation":"write","filePath":"{{dir}}/summary.json","variable":"summary"}},
        {"id":"lu","type":"list_files","properties":{"folderPath":"{{dir}}/urgent","saveToVariable":"moved"}}
    ])J",
                            R"([{"name":"dir","value":")" + folder.path() + R"("},{"name":"sum","value":"0"},
        {"name":"normal","value":"[]"},{"name":"summary","value":"{}"}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    EXPECT_EQ(run.lastValue("sum"), "121.75");
    EXPECT_EQ(run.lastValue("normal"), R"(["b.txt"])");
    EXPECT_EQ(run.lastValue("moved"),
              "[\"" + folder.path() + "/urgent/a.txt\",\"" + folder.path() + "/urgent/c.txt\"]");
    EXPECT_EQ(readWhole(folder / "summary.json"), R"({"normal":"[\"b.txt\"]","total":"121.75"})");
    EXPECT_TRUE(std::filesystem::exists(folder / "inbox/b.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder / "inbox/a.txt"));
    EXPECT_EQ(readWhole(folder / "inbox/notes.md"), "Total due: 999.99\n");
}

// CSV rows are loaded into SQLite with each row object bound as the statement's named parameters, an
// aggregate query's table goes to a workbook, and the range read back from it is written out as CSV.
TEST(CrossFamilyRunTest, CSVRowsIntoSQLiteAggregatedThroughAWorkbookBackToCSV) {
    // The workbook is packed with zip and read back with unzip.
    if (const auto missing = missingTool({Tool::zip, Tool::unzip})) GTEST_SKIP() << *missing;
    const testsupport::TemporaryFolder folder("orvo-cross-load-");
    writeWhole(folder / "sales.csv", "Shop,Item,Qty\n"
                                     "\"O'Neil & Sons\",tea,3\n"
                                     "Café \"Nord\",coffee,5\n"
                                     "\"O'Neil & Sons\",coffee,2\n"
                                     "Café \"Nord\",tea,\n");
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file, workflowFile(R"J([
        {"id":"rc","type":"csv_operation","properties":{"filePath":"{{dir}}/sales.csv","variable":"sales"}},
        {"id":"mk","type":"database_query","properties":{"mode":"execute","connectionString":"{{dir}}/sales.db","query":"CREATE TABLE sale(shop TEXT NOT NULL, item TEXT, qty INTEGER)"}},
        {"id":"each","type":"for_each_row","properties":{"tableVariable":"sales","rowVariable":"sale"},"activities":[
            {"id":"in","type":"database_query","properties":{"mode":"execute","connectionString":"{{dir}}/sales.db","query":"INSERT INTO sale VALUES (:Shop, :Item, NULLIF(:Qty, '') + 0)","parameters":"{{sale}}","saveToVariable":"changed"}}
        ]},
        {"id":"q","type":"database_query","properties":{"connectionString":"{{dir}}/sales.db","query":"SELECT shop AS Shop, SUM(qty) AS Total, COUNT(qty) AS Counted FROM sale GROUP BY shop ORDER BY shop","saveToVariable":"totals"}},
        {"id":"xw","type":"excel_write","properties":{"filePath":"{{dir}}/totals.xlsx","dataVariable":"totals","startCell":"B2"}},
        {"id":"xr","type":"excel_read","properties":{"filePath":"{{dir}}/totals.xlsx","range":"B2:D4","saveToVariable":"back"}},
        {"id":"wc","type":"csv_operation","properties":{"operation":"write","filePath":"{{dir}}/totals.csv","variable":"back"}}
    ])J",
                                  R"([{"name":"dir","value":")" + folder.path() + R"("}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    EXPECT_EQ(run.lastValue("changed"), "1");
    const std::string totals = R"({"columns":["Shop","Total","Counted"],"rows":[)"
                               R"({"Shop":"Café \"Nord\"","Total":5,"Counted":1},)"
                               R"({"Shop":"O'Neil & Sons","Total":5,"Counted":2}]})";
    EXPECT_EQ(run.lastValue("totals"), totals);
    EXPECT_EQ(run.lastValue("back"), totals);
    EXPECT_EQ(readWhole(folder / "totals.csv"), "\"Shop\",\"Total\",\"Counted\"\r\n"
                                                "\"Café \"\"Nord\"\"\",\"5\",\"1\"\r\n"
                                                "\"O'Neil & Sons\",\"5\",\"2\"\r\n");
}

// True when the process `pid` has ended (or is gone) within `limitMs`; a pidfd turns readable at its end,
// so nothing here sleeps.
bool endsWithin(pid_t pid, int limitMs) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;
    pollfd entry{fd, POLLIN, 0};
    int ready = 0;
    while ((ready = ::poll(&entry, 1, limitMs)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    return ready == 1;
}

// A command that outlives its time-out, with a helper it started in the background, is stopped inside a
// try/catch; the workflow goes on with the caught message and the text the command left in a file, and no
// process of the command is left running after the run.
TEST(CrossFamilyRunTest, TimedOutCommandIsCaughtAndLeavesNoProcessBehind) {
    const testsupport::TemporaryFolder folder("orvo-cross-timeout-");
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file, workflowFile(R"J([
        {"id":"tc","type":"try_catch","properties":{"errorVariable":"why"},"tryBlock":[
            {"id":"slow","type":"run_command","properties":{"command":"sleep 30 & echo $! > helper.pid; wait","shell":"sh","workingDir":"{{dir}}","timeoutMs":300}}
        ]},
        {"id":"rd","type":"read_file","properties":{"filePath":"{{dir}}/helper.pid","saveToVariable":"helper"}},
        {"id":"tr","type":"string_operation","properties":{"operation":"trim","input":"{{helper}}","saveToVariable":"helper"}},
        {"id":"ok","type":"regex","properties":{"operation":"test","input":"{{helper}}","pattern":"^[0-9]+$","saveToVariable":"isNumber"}},
        {"id":"l","type":"log","properties":{"message":"{{why}}"}}
    ])J",
                                  R"([{"name":"dir","value":")" + folder.path() + R"("}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    EXPECT_EQ(run.lastValue("why"), "Process timed out and was stopped.");
    EXPECT_EQ(run.logTexts(), std::vector<std::string>{"Process timed out and was stopped."});
    ASSERT_EQ(run.lastValue("isNumber"), "true");
    const pid_t helper = static_cast<pid_t>(std::stol(*run.lastValue("helper")));
    EXPECT_TRUE(endsWithin(helper, 10000)) << "the background sleep " << helper << " is still running";
}

// A one-connection-at-a-time HTTP server on 127.0.0.1 that answers every request with the same JSON body
// and remembers each request it saw, head and body.
class JSONServer {
public:
    explicit JSONServer(std::string body)
        : m_body(std::move(body))
        , m_listener(testsupport::listenOnLoopback(8)) {
        m_thread = std::thread([this] { serve(); });
    }
    ~JSONServer() {
        ::shutdown(m_listener.socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener.socket);
    }
    JSONServer(const JSONServer&) = delete;
    JSONServer& operator=(const JSONServer&) = delete;

    [[nodiscard]] int port() const { return m_listener.port; }
    [[nodiscard]] std::vector<std::string> heads() const {
        std::lock_guard lock(m_mutex);
        return m_heads;
    }

private:
    void serve() {
        for (;;) {
            const int client = ::accept4(m_listener.socket, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                return;
            }
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
                if (count < 0 && errno == EINTR) continue;
                if (count <= 0) break;
                head.append(buffer, static_cast<std::size_t>(count));
            }
            // The body follows the head; its length is the Content-Length field (no chunked uploads here).
            const std::size_t headEnd = head.find("\r\n\r\n");
            const std::size_t lengthAt = head.find("Content-Length: ");
            if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd) {
                const std::size_t wanted = headEnd + 4 + std::stoul(head.substr(lengthAt + 16));
                while (head.size() < wanted) {
                    const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
                    if (count < 0 && errno == EINTR) continue;
                    if (count <= 0) break;
                    head.append(buffer, static_cast<std::size_t>(count));
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_heads.push_back(head);
            }
            const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
            std::size_t sent = 0;
            while (sent < answer.size()) {
                const ssize_t count =
                    ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (count < 0 && errno == EINTR) continue;
                if (count <= 0) break;
                sent += static_cast<std::size_t>(count);
            }
            ::close(client);
        }
    }

    std::string m_body;
    testsupport::LoopbackListener m_listener;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_heads;
    std::thread m_thread;
};

// A JSON answer fetched over HTTP is queried, its parts handled as list and dictionary, and a branch
// taken on what came back. The token is a secure variable: the server gets it in clear, the output never.
TEST(CrossFamilyRunTest, HTTPJSONIntoCollectionsAndBranchWithSecretHeader) {
    const JSONServer server(R"({"status":"ok","items":[{"sku":"K-7","qty":3},{"sku":"Q-1","qty":5}]})");
    const testsupport::TemporaryFolder folder("orvo-cross-http-");
    const std::string secret = "tok-9f8e7d6c";
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(
        file,
        workflowFile(
            R"([
        {"id":"h","type":"http_request","properties":{"url":"http://127.0.0.1:)" +
                std::to_string(server.port()) +
                R"(/orders","headers":"{\"Authorization\":\"Bearer {{token}}\"}","saveToVariable":"reply"}},
        {"id":"p","type":"parse_data","properties":{"sourceVariable":"reply","query":"$.status","saveToVariable":"status"}},
        {"id":"q","type":"parse_data","properties":{"sourceVariable":"reply","query":"$.items[1].sku","saveToVariable":"second"}},
        {"id":"il","type":"parse_data","properties":{"sourceVariable":"reply","query":"$.items","saveToVariable":"items"}},
        {"id":"ln","type":"list_length","properties":{"listVariable":"items","saveToVariable":"count"}},
        {"id":"lg","type":"list_get_item","properties":{"listVariable":"items","index":"1","saveToVariable":"item"}},
        {"id":"dk","type":"dict_get_key","properties":{"dictVariable":"item","key":"qty","saveToVariable":"qty"}},
        {"id":"ds","type":"dict_set_key","properties":{"dictVariable":"item","key":"checked","value":"{{status}}"}},
        {"id":"dg","type":"dict_get_keys","properties":{"dictVariable":"item","saveToVariable":"keys"}},
        {"id":"j","type":"json_operation","properties":{"operation":"parse","content":"{{reply}}","variable":"normal"}},
        {"id":"i","type":"if","properties":{"variable":"count","operator":"equals","value":"2"},
         "thenBranch":[{"id":"yes","type":"log","properties":{"message":"fetched {{second}} x{{qty}}"}}],
         "elseBranch":[{"id":"no","type":"log","properties":{"message":"server said {{status}}"}}]},
        {"id":"c","type":"run_command","properties":{"command":"printf '%s' '{{token}}' > token.txt; echo 'used {{token}}' >&2; exit 4","shell":"sh","workingDir":"{{dir}}"}}
    ])",
            R"([{"name":"dir","value":")" + folder.path() + R"("},
        {"name":"token","value":")" +
                secret + R"(","isSecure":true}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lastValue("status"), "ok");
    EXPECT_EQ(run.lastValue("second"), "Q-1");
    EXPECT_EQ(run.lastValue("normal"),
              R"({"items":[{"qty":3,"sku":"K-7"},{"qty":5,"sku":"Q-1"}],"status":"ok"})");
    EXPECT_EQ(run.lastValue("count"), "2");
    EXPECT_EQ(run.lastValue("item"), R"({"checked":"ok","qty":5,"sku":"Q-1"})");
    EXPECT_EQ(run.lastValue("keys"), R"(["checked","qty","sku"])");
    EXPECT_EQ(run.logTexts(), (std::vector<std::string>{"If count: Then", "fetched Q-1 x5"}));
    // The run ends on the failing command, named in the outcome.
    EXPECT_EQ(run.lines.back(),
              R"({"type":"outcome","outcome":"failed","stepId":"c","name":"run_command",)"
              R"("message":"Process exited with code 4. Error output is not automatically logged."})");
    // The receivers got the token in clear ...
    const std::vector<std::string> heads = server.heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("Authorization: Bearer " + secret + "\r\n"), std::string::npos) << heads[0];
    EXPECT_EQ(readWhole(folder / "token.txt"), secret);
    // ... and nothing the tool printed holds it.
    EXPECT_EQ(run.all().find(secret), std::string::npos);
}

// Steps that fail with the secure value inside their message (a path, a URL, a pattern): the messages,
// the variables that catch them and the log lines that quote them show it masked, never in clear.
TEST(CrossFamilyRunTest, SecureValueStaysOutOfFailureMessagesAndLogs) {
    const testsupport::TemporaryFolder folder("orvo-cross-secret-");
    const std::string secret = "tok-5a4b3c2d";
    const int closedPort = testsupport::freeLoopbackPort();
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file,
               workflowFile(R"J([
        {"id":"t1","type":"try_catch","properties":{"errorVariable":"e1"},"tryBlock":[
            {"id":"r","type":"read_file","properties":{"filePath":"{{dir}}/{{token}}.txt","saveToVariable":"never"}}]},
        {"id":"t2","type":"try_catch","properties":{"errorVariable":"e2"},"tryBlock":[
            {"id":"h","type":"http_request","properties":{"url":"http://127.0.0.1:)J" +
                                std::to_string(closedPort) + R"J(/?key={{token}}","timeoutMs":"5000"}}]},
        {"id":"t3","type":"try_catch","properties":{"errorVariable":"e3"},"tryBlock":[
            {"id":"x","type":"regex","properties":{"operation":"match","input":"a","pattern":"({{token}}","saveToVariable":"never"}}]},
        {"id":"c","type":"run_command","properties":{"command":"printf '%s' '{{token}}' > token.txt","shell":"sh","workingDir":"{{dir}}"}},
        {"id":"l","type":"log","properties":{"message":"e1={{e1}} token={{token}}"}},
        {"id":"f","type":"read_file","properties":{"filePath":"{{dir}}/missing-{{token}}","saveToVariable":"never"}}
    ])J",
                            R"([{"name":"dir","value":")" + folder.path() + R"("},
        {"name":"token","value":")" +
                                secret + R"(","isSecure":true}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_FALSE(run.lines.empty());
    const std::string bullets = "\u2022\u2022\u2022\u2022\u2022\u2022";
    const std::string missingFirst = "Could not find file '" + folder.path() + "/" + bullets + ".txt'.";
    EXPECT_EQ(run.lastValue("e1"), missingFirst);
    EXPECT_TRUE(run.lastValue("e2").has_value());
    EXPECT_EQ(run.lastValue("e3"), "The regular expression is not valid.");
    EXPECT_EQ(run.logTexts(), std::vector<std::string>{"e1=" + missingFirst + " token=" + bullets});
    EXPECT_EQ(run.lines.back(), R"({"type":"outcome","outcome":"failed","stepId":"f","name":"read_file",)"
                                R"("message":"Could not find file ')" +
                                    folder.path() + "/missing-" + bullets + R"('."})");
    // The command got the clear value.
    EXPECT_EQ(readWhole(folder / "token.txt"), secret);
    EXPECT_EQ(run.all().find(secret), std::string::npos);
}

// A secret that comes back inside a command's output is masked wherever the run writes text for people
// (logs, failures). Variable events mask by the variable's own name, so the output's own event is not
// checked here.
TEST(CrossFamilyRunTest, SecureValueInACommandsOutputIsMaskedInLogs) {
    const testsupport::TemporaryFolder folder("orvo-cross-echo-");
    const std::string secret = "tok-1e2d3c4b";
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(file, workflowFile(R"J([
        {"id":"c","type":"run_command","properties":{"command":"printf 'got %s' '{{token}}'","shell":"sh","saveToVariable":"echoed"}},
        {"id":"k","type":"string_operation","properties":{"operation":"length","input":"{{echoed}}","saveToVariable":"echoedLength"}},
        {"id":"l","type":"log","properties":{"message":"out={{echoed}}"}}
    ])J",
                                  R"([{"name":"token","value":")" + secret + R"(","isSecure":true}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    EXPECT_EQ(run.exitCode, 0);
    // "got " and the twelve characters of the token: the run held the clear value.
    EXPECT_EQ(run.lastValue("echoedLength"), "16");
    EXPECT_EQ(run.logTexts(), std::vector<std::string>{"out=got \u2022\u2022\u2022\u2022\u2022\u2022"});
}

// An XML stock list fetched over HTTP is queried with XPath into a list, walked in a collection loop that
// fills a dictionary, and the dictionary is posted back as the JSON body of a second request.
TEST(CrossFamilyRunTest, XMLFetchedQueriedIntoAListAndPostedBackAsJSON) {
    const JSONServer server(
        R"(<?xml version="1.0"?><stock><item sku="K-7" left="0"><name>Kettle</name></item>)"
        R"(<item sku="Q-1" left="4"><name>Quilt</name></item>)"
        R"(<item sku="L-2" left="0"><name>Lamp &amp; shade</name></item></stock>)");
    const testsupport::TemporaryFolder folder("orvo-cross-xml-");
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string file = folder / "flow.vantrel.json";
    writeWhole(
        file,
        workflowFile(
            R"J([
        {"id":"g","type":"http_request","properties":{"url":")J" +
                base + R"J(/stock.xml","saveToVariable":"xml"}},
        {"id":"q","type":"parse_data","properties":{"sourceVariable":"xml","format":"xml","query":"//item[@left='0']/@sku","saveToVariable":"empty"}},
        {"id":"loop","type":"loop","properties":{"loopType":"collection","collection":"empty","itemVariable":"sku"},"activities":[
            {"id":"n","type":"parse_data","properties":{"sourceVariable":"xml","format":"xml","query":"//item[@sku='{{sku}}']/name","saveToVariable":"names"}},
            {"id":"one","type":"list_get_item","properties":{"listVariable":"names","index":"0","saveToVariable":"name"}},
            {"id":"d","type":"dict_set_key","properties":{"dictVariable":"order","key":"{{sku}}","value":"{{name}}"}}
        ]},
        {"id":"p","type":"http_request","properties":{"url":")J" +
                base +
                R"J(/reorder","method":"post","headers":"{\"Content-Type\":\"application/json\"}","body":"{{order}}"}}
    ])J",
            R"([{"name":"order","value":"{}"}])"));
    const ToolRun run = runTool(file);
    SCOPED_TRACE(run.all());
    expectCompleted(run);
    EXPECT_EQ(run.lastValue("empty"), R"(["K-7","L-2"])");
    const std::string order = R"({"K-7":"Kettle","L-2":"Lamp & shade"})";
    EXPECT_EQ(run.lastValue("order"), order);
    const std::vector<std::string> requests = server.heads();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, 19), "POST /reorder HTTP/");
    EXPECT_NE(requests[1].find("Content-Type: application/json\r\n"), std::string::npos) << requests[1];
    EXPECT_TRUE(requests[1].ends_with("\r\n\r\n" + order)) << requests[1];
}

} // namespace
} // namespace vantrel
