// tests/Integrations/DatabaseStepTest.cpp: database_query against real SQLite files and :memory:.
#include "TestSupport/EnvironmentValue.h"
#include "TestSupport/RunHarness.h"
#include "TestSupport/TemporaryFolder.h"
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>

namespace vantrel {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

/// A second connection of the test's own, to prepare files and to check or hold them.
class Connection {
public:
    explicit Connection(const std::string& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) ADD_FAILURE() << "open " << path;
        m_db.reset(db);
    }
    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(m_db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "?");
            sqlite3_free(error);
        }
    }
    /// The first column of the first row as text ("<none>" without a row).
    std::string scalar(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db.get(), sql.c_str(), -1, &statement, nullptr);
        std::string result = "<none>";
        if (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            result = text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close(db); }
    };
    std::unique_ptr<sqlite3, Closer> m_db;
};

class DatabaseStepTest : public ::testing::Test {
protected:
    void SetUp() override {
        Connection setup(path);
        setup.exec("CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL, score REAL, data BLOB);"
                   "INSERT INTO people VALUES (1, 'Ann', 1.5, X'00FF10'), (2, 'Bob', NULL, X''), (3, 'Cy', "
                   "3, NULL);");
    }

    void run(JSONObject properties) {
        if (!properties.contains("saveToVariable")) properties.set("saveToVariable", "result");
        executeDatabase(h.runner, Activity("database_query", "Query", std::move(properties)), h.scope());
    }
    std::string failure(JSONObject properties) {
        return h.failure([&] { run(std::move(properties)); });
    }
    std::string query(const std::string& sql, JSONObject extra = {}) {
        extra.set("connectionString", path);
        extra.set("query", sql);
        run(std::move(extra));
        return h.value("result").value_or("<absent>");
    }

    TemporaryFolder folder;
    std::string path = folder / "data.db";
    RunHarness h;
};

TEST_F(DatabaseStepTest, QueryRowsBecomeATable) {
    EXPECT_EQ(query("SELECT id, name, score, data FROM people ORDER BY id"),
              R"({"columns":["id","name","score","data"],"rows":[)"
              R"({"id":1,"name":"Ann","score":1.5,"data":"AP8Q"},)"
              R"({"id":2,"name":"Bob","score":null,"data":""},)"
              R"({"id":3,"name":"Cy","score":3,"data":null}]})");
    h.clearEvents();
    run({{"connectionString", ":memory:"}, {"query", "SELECT 1 AS x, 'a' AS y"}});
    EXPECT_EQ(h.value("result"), R"({"columns":["x","y"],"rows":[{"x":1,"y":"a"}]})");
    EXPECT_EQ(h.events().size(), 1u);
    // Storage types are taken per value; big integers become doubles.
    const JSONValue mixed = JSONValue::parse(
        query("SELECT v FROM (SELECT 1 AS v UNION ALL SELECT 'one' UNION ALL SELECT 9007199254740993)"));
    const auto& rows = *mixed["rows"]->asArray();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(*rows[0]["v"], JSONValue(1));
    EXPECT_EQ(*rows[1]["v"], JSONValue("one"));
    EXPECT_EQ(*rows[2]["v"], JSONValue(9007199254740992.0));
    EXPECT_EQ(query("SELECT name FROM people WHERE id > 5"), R"({"columns":["name"],"rows":[]})");
}

TEST_F(DatabaseStepTest, ResultTextIsExactlyTheTableJSONOfItsValues) {
    struct Case {
        std::string select;
        std::string expected; // the row's member text
    };
    const std::vector<Case> cases = {
        {"0", "0"},
        {"-0.0", "0"},
        {"-42", "-42"},
        {"999999999999999", "999999999999999"},
        {"1000000000000000", JSONValue(1e15).jsonText()},
        {"9007199254740993", JSONValue(9007199254740992.0).jsonText()},
        {"2.5", "2.5"},
        {"0.1", "0.1"},
        {"1e-7", JSONValue(1e-7).jsonText()},
        {"9e999", "null"},
        {"'plain text'", R"("plain text")"},
        // Longer texts, checked eight bytes at a time, with each kind of byte that needs care past the
        // first eight.
        {"'abcdefgh ijklmnop ~ qrstuvwx'", R"("abcdefgh ijklmnop ~ qrstuvwx")"},
        {"'abcdefghijklmnop\"q'", R"("abcdefghijklmnop\"q")"},
        {"'abcdefghijklmnop\\q'", R"("abcdefghijklmnop\\q")"},
        {"'abcdefgh' || char(127) || 'ijklmnop'", "\"abcdefgh\x7Fijklmnop\""},
        {"'abcdefgh' || char(31) || 'ijklmnop'", R"("abcdefgh\u001fijklmnop")"},
        {"'abcdefgh' || char(233) || 'ijklmnop'", "\"abcdefgh\xC3\xA9ijklmnop\""},
        {"'q\"b\\' || char(10) || char(1) || char(127) || 'é'", "\"q\\\"b\\\\\\n\\u0001\x7F\xC3\xA9\""},
        {"CAST(X'FF41' AS TEXT)", "\"\xEF\xBF\xBD"
                                  "A\""},
        {"X'00FF10'", R"("AP8Q")"},
        {"X''", R"("")"},
        {"NULL", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        const std::string result = query("SELECT " + c.select + " AS \"a\"\"b\", 1 AS n");
        EXPECT_EQ(result, R"({"columns":["a\"b","n"],"rows":[{"a\"b":)" + c.expected + R"(,"n":1}]})");
        // The text is what the table writer writes for the values it holds, and the table read back
        // from the variable gives the same text.
        EXPECT_EQ(DataTable::parse(result).json(), result);
        EXPECT_EQ(readTable("result", h.scope())->json(), result);
    }
}

TEST_F(DatabaseStepTest, ConnectionStringsNameTheFile) {
    const EnvironmentValue home("HOME", folder.path());
    struct Case {
        std::string connection;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Data Source=~/data.db;Version=3", "3"},
        {"version=3; datasource = " + path + " ;", "3"},
        {"Filename=" + folder / "missing.db" + ";Data Source=" + path, "3"},
        {"~/data.db", "3"},
        {folder.path() + "/sub/../data.db", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connection);
        run({{"connectionString", c.connection}, {"query", "SELECT count(*) AS n FROM people"}});
        EXPECT_EQ(h.value("result"), R"({"columns":["n"],"rows":[{"n":)" + c.expected + "}]}");
    }
}

TEST_F(DatabaseStepTest, QueryModeNeverCreatesAFileButExecuteModeDoes) {
    const std::string missing = folder / "new.db";
    EXPECT_EQ(failure({{"connectionString", missing}, {"query", "SELECT 1 AS x"}}),
              "Could not open the database: unable to open database file");
    EXPECT_FALSE(fs::exists(missing));
    run({{"connectionString", missing}, {"query", "CREATE TABLE t (x)"}, {"mode", "execute"}});
    EXPECT_EQ(h.value("result"), "0");
    EXPECT_TRUE(fs::exists(missing));
    // A read-only connection refuses writes.
    EXPECT_EQ(failure({{"connectionString", path}, {"query", "UPDATE people SET name = 'x' RETURNING id"}}),
              "SQL error: attempt to write a readonly database");
}

TEST_F(DatabaseStepTest, ParametersAreBoundByName) {
    struct Case {
        std::string parameters;
        std::string sql;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {R"({"id":2})", "SELECT name FROM people WHERE id = @id", R"([{"name":"Bob"}])"},
        {R"({"id":2})", "SELECT name FROM people WHERE id = :id", R"([{"name":"Bob"}])"},
        {R"({"id":2})", "SELECT name FROM people WHERE id = $id", R"([{"name":"Bob"}])"},
        {R"({":id":3, "unused":1})", "SELECT name FROM people WHERE id = :id", R"([{"name":"Cy"}])"},
        {R"({"@id":3})", "SELECT name FROM people WHERE id = :id", R"([])"},
        {R"({"v":2.5})", "SELECT typeof(@v) AS t, @v AS v", R"([{"t":"real","v":2.5}])"},
        {R"({"v":1e16})", "SELECT typeof(@v) AS t", R"([{"t":"real"}])"},
        {R"({"v":8999999999999999})", "SELECT typeof(@v) AS t", R"([{"t":"integer"}])"},
        {R"({"v":true})", "SELECT typeof(@v) AS t, @v AS v", R"([{"t":"integer","v":1}])"},
        {R"({"v":null})", "SELECT typeof(@v) AS t", R"([{"t":"null"}])"},
        {R"({"v":[1,"a"]})", "SELECT typeof(@v) AS t, @v AS v", R"([{"t":"text","v":"[1,\"a\"]"}])"},
        {R"({"v":{"b":1,"a":2}})", "SELECT @v AS v", R"([{"v":"{\"a\":2,\"b\":1}"}])"},
        {R"({"v":"x'); DROP TABLE people; --"})", "SELECT @v AS v",
         R"([{"v":"x'); DROP TABLE people; --"}])"},
        {R"({"v":"a\u0000b"})", "SELECT @v AS v", R"([{"v":"a"}])"},
        {R"({"v":1})", "SELECT typeof(?) AS t", R"([{"t":"null"}])"},
        {"  \n", "SELECT 1 AS one", R"([{"one":1}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters + " " + c.sql);
        const std::string result = query(c.sql, {{"parameters", c.parameters}});
        EXPECT_EQ(result.substr(result.find(R"("rows":)") + 7), c.expected + "}");
    }
    Connection check(path);
    EXPECT_EQ(check.scalar("SELECT count(*) FROM people"), "3");
}

TEST_F(DatabaseStepTest, FailuresInTheirOrder) {
    struct Case {
        JSONObject properties;
        std::string message;
    };
    const std::string provider =
        "This build includes SQLite. Other database providers require a dedicated adapter.";
    const std::vector<Case> cases = {
        {{{"provider", "SQLite"}, {"timeoutSeconds", 0}}, provider},
        {{{"provider", "postgres"}}, provider},
        {{{"timeoutSeconds", "abc"}}, "timeoutSeconds must be an integer."},
        {{{"timeoutSeconds", 0}}, "Database timeout must be between 1 and 300 seconds."},
        {{{"timeoutSeconds", 301}}, "Database timeout must be between 1 and 300 seconds."},
        {{{"mode", "Query"}}, "Unknown database mode."},
        {{{"connectionString", " "}}, "database_query: connectionString is required."},
        {{{"connectionString", path}}, "database_query: query is required."},
        {{{"connectionString", path}, {"query", "SELEC 1"}}, "SQL error: near \"SELEC\": syntax error"},
        {{{"connectionString", path}, {"query", "-- nothing"}}, "SQL error: not an error"},
        {{{"connectionString", path}, {"query", "SELECT 1"}, {"parameters", "[1]"}},
         "SQL parameters must be a JSON object."},
        {{{"connectionString", path}, {"query", "SELECT 1 AS id, 2 AS id"}},
         "Query must return uniquely named columns. Use SQL aliases."},
        {{{"connectionString", path}, {"query", "SELECT 1 AS id, 2 AS ID"}}, RunHarness::kNoFailure},
        {{{"connectionString", path}, {"query", "UPDATE people SET name = 'z'"}},
         "Query must return uniquely named columns. Use SQL aliases."},
        {{{"connectionString", folder / "no/such/folder.db"}, {"query", "SELECT 1"}},
         "Could not open the database: unable to open database file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JSONValue(c.properties).jsonText());
        EXPECT_EQ(failure(c.properties), c.message);
    }
    Connection check(path);
    EXPECT_EQ(check.scalar("SELECT group_concat(name) FROM people"), "Ann,Bob,Cy");
}

TEST_F(DatabaseStepTest, TenThousandRowsAtMost) {
    const std::string rows =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < @last) SELECT i FROM n";
    EXPECT_EQ(
        failure({{"connectionString", ":memory:"}, {"query", rows}, {"parameters", R"({"last":10000})"}}),
        RunHarness::kNoFailure);
    EXPECT_EQ(readTable("result", h.scope())->rowCount(), 10000u);
    EXPECT_EQ(
        failure({{"connectionString", ":memory:"}, {"query", rows}, {"parameters", R"({"last":10001})"}}),
        "Query result exceeds 10,000 rows. Add a LIMIT or page the query.");
}

TEST_F(DatabaseStepTest, OnlyTheFirstStatementRuns) {
    EXPECT_EQ(query("SELECT count(*) AS n FROM people; DROP TABLE people"),
              R"({"columns":["n"],"rows":[{"n":3}]})");
    run({{"connectionString", path},
         {"mode", "execute"},
         {"query", "DELETE FROM people WHERE id = 1; DROP TABLE people"}});
    EXPECT_EQ(h.value("result"), "1");
    Connection check(path);
    EXPECT_EQ(check.scalar("SELECT count(*) FROM people"), "2");
}

TEST_F(DatabaseStepTest, ExecuteModeCommitsOrRollsBack) {
    run({{"connectionString", path}, {"mode", "execute"}, {"query", "UPDATE people SET score = 0"}});
    EXPECT_EQ(h.value("result"), "3");
    EXPECT_EQ(failure({{"connectionString", path},
                       {"mode", "execute"},
                       {"query", "INSERT INTO people (id, name) VALUES (1, 'dup')"}}),
              "SQL error: UNIQUE constraint failed: people.id");
    // A statement with RETURNING is finished before COMMIT, so its row stays.
    run({{"connectionString", path},
         {"mode", "execute"},
         {"query", "INSERT INTO people (id, name) VALUES (4, 'Di'), (5, 'Ed') RETURNING id"}});
    EXPECT_EQ(h.value("result"), "2");
    Connection check(path);
    EXPECT_EQ(check.scalar("SELECT group_concat(id || name || score) FROM people"), "1Ann0.0,2Bob0.0,3Cy0.0");
    EXPECT_EQ(check.scalar("SELECT group_concat(name) FROM people WHERE id > 3"), "Di,Ed");
}

TEST_F(DatabaseStepTest, CommitBlockedByAReaderRollsBackAndFails) {
    Connection reader(path);
    reader.exec("BEGIN");
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM people"), "3"); // holds a shared lock
    EXPECT_EQ(failure({{"connectionString", path},
                       {"mode", "execute"},
                       {"timeoutSeconds", 1},
                       {"query", "INSERT INTO people (id, name) VALUES (9, 'Zed')"}}),
              "SQL error: database is locked");
    reader.exec("COMMIT");
    EXPECT_EQ(reader.scalar("SELECT count(*) FROM people"), "3");
    EXPECT_EQ(h.value("result"), std::nullopt);
}

TEST_F(DatabaseStepTest, LockWaitEndsAtTheBusyTimeOut) {
    Connection writer(path);
    writer.exec("BEGIN EXCLUSIVE");
    EXPECT_EQ(failure({{"connectionString", path},
                       {"timeoutSeconds", 1},
                       {"query", "SELECT count(*) AS n FROM people"}}),
              "SQL error: database is locked");
    writer.exec("COMMIT");
    EXPECT_EQ(query("SELECT count(*) AS n FROM people"), R"({"columns":["n"],"rows":[{"n":3}]})");
}

TEST_F(DatabaseStepTest, LongStatementTimesOut) {
    const std::string forever =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS c FROM n";
    EXPECT_EQ(failure({{"connectionString", ":memory:"}, {"timeoutSeconds", 1}, {"query", forever}}),
              "Database operation timed out.");
    EXPECT_EQ(failure({{"connectionString", path},
                       {"mode", "execute"},
                       {"timeoutSeconds", 1},
                       {"query", "UPDATE people SET score = (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                 "SELECT i + 1 FROM n) SELECT count(*) FROM n)"}}),
              "Database operation timed out.");
    Connection check(path);
    EXPECT_EQ(check.scalar("SELECT count(*) FROM people WHERE score IS NULL"), "1");
}

TEST_F(DatabaseStepTest, StopEndsAStatementWithCancelled) {
    const std::string forever =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT count(*) AS c FROM n";
    std::thread stopper([&] { h.runner.requestStop(); });
    // Whether the stop comes before or during the statement, the step ends with Cancelled long before
    // its 300-second deadline.
    EXPECT_THROW(run({{"connectionString", ":memory:"}, {"timeoutSeconds", 300}, {"query", forever}}),
                 Cancelled);
    stopper.join();
}

TEST_F(DatabaseStepTest, StopEndsALockWaitWithCancelled) {
    Connection writer(path);
    writer.exec("BEGIN EXCLUSIVE");
    std::thread stopper([&] { h.runner.requestStop(); });
    EXPECT_THROW(run({{"connectionString", path},
                      {"mode", "execute"},
                      {"timeoutSeconds", 300},
                      {"query", "DELETE FROM people"}}),
                 Cancelled);
    stopper.join();
    writer.exec("COMMIT");
    EXPECT_EQ(writer.scalar("SELECT count(*) FROM people"), "3");
}

} // namespace
} // namespace vantrel
