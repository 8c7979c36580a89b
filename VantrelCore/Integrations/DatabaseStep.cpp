// Integrations/DatabaseStep.cpp: the database_query step on SQLite, bound parameters only.
#include "VantrelCore/DataActivities/DataTable.h"
#include "VantrelCore/DataActivities/TableText.h"
#include "VantrelCore/Integrations/IntegrationSteps.h"
#include "VantrelCore/Runner/WorkflowRunner.h"
#include "VantrelCore/Support/Cancellation.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace vantrel {

namespace {

constexpr const char* kTimedOut = "Database operation timed out.";
constexpr int kMaxRows = 10'000;

using Clock = std::chrono::steady_clock;

/// What SQLite's progress and busy callbacks consult: the statement's deadline, the busy time-out and
/// the step's stop token. Lives until the connection is closed.
struct DeadlineBox {
    Clock::time_point deadline;
    std::chrono::milliseconds busyTimeout{0};
    std::stop_token stop;
    Clock::time_point busySince;
};

/// Interrupts the running statement once the deadline has passed or the run is stopped.
int onProgress(void* context) {
    const auto* box = static_cast<const DeadlineBox*>(context);
    if (!box) return 0;
    return Clock::now() > box->deadline || box->stop.stop_requested() ? 1 : 0;
}

/// The busy time-out, waiting in short slices that a stop ends at once (SQLite's own busy time-out
/// sleeps without looking at the run).
int onBusy(void* context, int attempt) {
    auto* box = static_cast<DeadlineBox*>(context);
    if (!box) return 0;
    const Clock::time_point now = Clock::now();
    if (attempt == 0) box->busySince = now;
    const Clock::time_point giveUp = box->busySince + box->busyTimeout;
    if (box->stop.stop_requested() || now >= giveUp) return 0;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    const auto slice =
        std::min<Clock::duration>(giveUp - now, std::chrono::milliseconds(attempt < 10 ? 1 : 10));
    wake.wait_for(lock, box->stop, slice, [] { return false; });
    return box->stop.stop_requested() ? 0 : 1;
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

/// Data Source / DataSource / Filename of a key=value list, else the whole text; then the path rule.
std::string databasePath(const std::string& connection) {
    std::string path = connection;
    std::size_t start = 0;
    while (start <= connection.size()) {
        std::size_t end = connection.find(';', start);
        if (end == std::string::npos) end = connection.size();
        const std::string_view piece(connection.data() + start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        std::vector<std::string_view> parts;
        const std::size_t equals = piece.find('=');
        if (equals == std::string_view::npos) {
            parts.push_back(piece);
        } else {
            if (equals > 0) parts.push_back(piece.substr(0, equals));
            if (equals + 1 < piece.size()) parts.push_back(piece.substr(equals + 1));
        }
        if (parts.size() != 2) continue;
        const std::string key = lowercased(trimSpaces(parts[0]));
        if (key == "data source" || key == "datasource" || key == "filename")
            path = std::string(trimSpaces(parts[1]));
    }
    if (path == ":memory:") return path;
    return resolvedPath(path);
}

std::string base64(const unsigned char* bytes, std::size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += kAlphabet[(value >> 6) & 63];
        out += kAlphabet[value & 63];
    }
    if (const std::size_t left = size - i; left > 0) {
        const unsigned value = (bytes[i] << 16) | (left == 2 ? bytes[i + 1] << 8 : 0);
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += left == 2 ? kAlphabet[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void bind(sqlite3_stmt* statement, int index, const JSONValue& value) {
    switch (value.kind()) {
    case JSONValue::Kind::string: {
        const std::string& text = *value.asString();
        // Up to the first NUL, as a C string would end.
        sqlite3_bind_text(statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
        break;
    }
    case JSONValue::Kind::number: {
        const double number = *value.asNumber();
        if (isWholeNumber(number) && std::fabs(number) < 9e15)
            sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(number));
        else
            sqlite3_bind_double(statement, index, number);
        break;
    }
    case JSONValue::Kind::boolean:
        sqlite3_bind_int64(statement, index, *value.asBool() ? 1 : 0);
        break;
    case JSONValue::Kind::null:
        sqlite3_bind_null(statement, index);
        break;
    case JSONValue::Kind::object:
    case JSONValue::Kind::array: {
        const std::string text = value.jsonText();
        sqlite3_bind_text(statement, index, text.c_str(), -1, SQLITE_TRANSIENT);
        break;
    }
    }
}

void bindParameters(sqlite3_stmt* statement, const JSONObject& parameters) {
    for (const auto& [key, value] : parameters) {
        std::vector<std::string> candidates;
        if (!key.empty() && (key.front() == '@' || key.front() == ':' || key.front() == '$'))
            candidates = {key};
        else
            candidates = {"@" + key, ":" + key, "$" + key};
        for (const std::string& name : candidates) {
            if (const int index = sqlite3_bind_parameter_index(statement, name.c_str()); index > 0) {
                bind(statement, index, value);
                break;
            }
        }
    }
}

/// Printable ASCII other than the quotation mark and the reverse solidus: such text is its own JSON
/// string body, and needs no UTF-8 check. Most stored text is like this; it is checked eight bytes at a
/// time.
bool isPlainJSONText(std::string_view bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    // A high bit in each byte of `word` that is zero (exact for the bytes below 0x80 tested here).
    const auto zeroBytes = [](std::uint64_t word) { return (word - kOnes) & ~word & kHighs; };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & kHighs) return false;                    // beyond ASCII
        if ((word - kOnes * 0x20) & kHighs) return false;   // a control character
        if (zeroBytes(word ^ (kOnes * 0x7F))) return false; // DEL
        if (zeroBytes(word ^ (kOnes * '"'))) return false;  // quotation mark
        if (zeroBytes(word ^ (kOnes * '\\'))) return false; // reverse solidus
    }
    for (; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '\\') return false;
    }
    return true;
}

/// The result table, written as its JSON text row by row while the statement is stepped, with the
/// table itself kept beside the text. The text is exactly what `DataTable::json` writes for the table
/// (numbers and strings as the JSON writer writes them), so one pass replaces building the cells and
/// writing them out again.
class ResultWriter {
public:
    explicit ResultWriter(std::vector<std::string> columns)
        : m_columnCount(columns.size())
        , m_out(scratch()) {
        m_out.clear();
        m_prefixes = rowMemberPrefixes(columns);
        m_out += tableTextHead(columns);
        m_table = std::make_shared<DataTable>(std::move(columns));
    }

    ResultWriter(const ResultWriter&) = delete;
    ResultWriter& operator=(const ResultWriter&) = delete;
    ~ResultWriter() {
        // A huge text's room is not kept for the rest of the run.
        if (m_out.capacity() > kKeptScratch) m_out = std::string();
    }

    [[nodiscard]] std::size_t rowCount() const { return m_table->rowCount(); }

    void addRow(sqlite3_stmt* statement) {
        std::string& out = m_out;
        if (m_table->rowCount() > 0) out += ',';
        m_text.rowStarts.push_back(out.size());
        DataTable::Row row;
        row.reserve(m_columnCount);
        for (std::size_t c = 0; c < m_columnCount; ++c) {
            out += m_prefixes[c];
            row.push_back(cell(statement, static_cast<int>(c)));
        }
        out += '}';
        m_table->addRow(std::move(row));
    }

    /// Stores the text (and the table, when the text describes it exactly) through `output`.
    void finish(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
        m_out += "]}";
        // One copy at the final size, instead of the chain of ever larger copies a growing text makes.
        m_text.text.assign(m_out);
        outputTableText(runner, step, std::move(m_table), std::move(m_text), scope);
    }

private:
    /// Appends one value's JSON text and gives the value for the table.
    JSONValue cell(sqlite3_stmt* statement, int column) {
        std::string& out = m_out;
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: {
            const auto number = static_cast<double>(sqlite3_column_int64(statement, column));
            appendNumber(number);
            return JSONValue(number);
        }
        case SQLITE_FLOAT: {
            const double number = sqlite3_column_double(statement, column);
            appendNumber(number);
            return JSONValue(number);
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const std::string_view bytes(text ? text : "",
                                         static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            if (isPlainJSONText(bytes)) {
                out += '"';
                out += bytes;
                out += '"';
                return JSONValue(std::string(bytes));
            }
            JSONValue value(isValidUTF8(bytes) ? std::string(bytes) : decodeUTF8Lossy(bytes));
            value.appendJSON(out);
            return value;
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
            const int size = sqlite3_column_bytes(statement, column);
            std::string encoded =
                blob && size > 0 ? base64(blob, static_cast<std::size_t>(size)) : std::string();
            out += '"';
            out += encoded; // the Base64 alphabet needs no escapes
            out += '"';
            return JSONValue(std::move(encoded));
        }
        default:
            out += "null";
            return JSONValue();
        }
    }

    /// A number as the JSON writer writes it; an infinity has no JSON form and is written as null,
    /// which leaves the text no longer an exact picture of the table.
    void appendNumber(double number) {
        std::string& out = m_out;
        if (!std::isfinite(number)) {
            out += "null";
            m_text.exact = false;
        } else if (std::fabs(number) < 1e15 && number == std::trunc(number)) {
            char digits[24];
            const auto result =
                std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(number));
            out.append(digits, result.ptr);
        } else {
            appendShortestNumberText(out, number);
        }
    }

    static constexpr std::size_t kKeptScratch = std::size_t{4} << 20;

    /// The text is written here first: the room stays with the thread, so the next query's text
    /// grows without reallocating.
    static std::string& scratch() {
        thread_local std::string text;
        return text;
    }

    std::size_t m_columnCount;
    std::string& m_out;
    std::vector<std::string> m_prefixes; // "{" or "," with the column's JSON name and ":"
    TableText m_text;
    std::shared_ptr<DataTable> m_table;
};

} // namespace

void executeDatabase(WorkflowRunner& runner, const Activity& step, const RunScope& scope) {
    if (runner.text(step, "provider", scope, "sqlite") != "sqlite")
        throw StepFailure(
            "This build includes SQLite. Other database providers require a dedicated adapter.");
    const std::int64_t timeoutSeconds = runner.integer(step, "timeoutSeconds", 30, scope);
    if (timeoutSeconds < 1 || timeoutSeconds > 300)
        throw StepFailure("Database timeout must be between 1 and 300 seconds.");
    const std::string mode = runner.text(step, "mode", scope, "query");
    if (mode != "query" && mode != "execute") throw StepFailure("Unknown database mode.");
    const bool queryMode = mode == "query";
    const std::string path = databasePath(runner.required(step, "connectionString", scope));

    // The box outlives the connection that calls back into it.
    DeadlineBox box;
    // The connection belongs to this step's thread alone (the callbacks run on it too), so SQLite's
    // per-call locking is left out.
    const int flags = (queryMode && path != ":memory:" ? SQLITE_OPEN_READONLY
                                                       : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_NOMUTEX;
    sqlite3* opened = nullptr;
    const int openResult = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
    const std::unique_ptr<sqlite3, DatabaseCloser> db(opened);
    if (openResult != SQLITE_OK || !db)
        throw StepFailure(std::string("Could not open the database: ") +
                          (db ? sqlite3_errmsg(db.get()) : "unknown error"));

    box.busyTimeout = std::chrono::seconds(timeoutSeconds);
    box.deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    box.stop = runner.stopToken();
    sqlite3_busy_handler(db.get(), onBusy, &box);
    sqlite3_progress_handler(db.get(), 1000, onProgress, &box);

    // The user-facing text of a failed result code, read from the connection now; nothing when the run
    // was stopped, which ends the step with Cancelled instead.
    const auto failureText = [&](int code) -> std::optional<std::string> {
        if (box.stop.stop_requested()) return std::nullopt;
        if ((code & 0xff) == SQLITE_INTERRUPT) return std::string(kTimedOut);
        return std::string("SQL error: ") + sqlite3_errmsg(db.get());
    };
    const auto fail = [](const std::optional<std::string>& text) {
        if (!text) throw Cancelled{};
        throw StepFailure(*text);
    };

    const std::string query = runner.required(step, "query", scope);
    sqlite3_stmt* prepared = nullptr;
    const int prepareResult = sqlite3_prepare_v2(db.get(), query.c_str(), -1, &prepared, nullptr);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> statement(prepared);
    if (prepareResult != SQLITE_OK) fail(failureText(prepareResult));
    if (!statement) throw StepFailure(std::string("SQL error: ") + sqlite3_errmsg(db.get()));

    std::string parameters(trimWhitespace(runner.text(step, "parameters", scope, "{}")));
    if (parameters.empty()) parameters = "{}";
    bindParameters(statement.get(), JSONValue::parseObject(parameters, "SQL parameters"));

    if (queryMode) {
        const int count = sqlite3_column_count(statement.get());
        std::vector<std::string> columns;
        std::set<std::string> seen;
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement.get(), i);
            columns.emplace_back(name ? name : "");
            seen.insert(columns.back());
        }
        if (count == 0 || seen.size() != static_cast<std::size_t>(count))
            throw StepFailure("Query must return uniquely named columns. Use SQL aliases.");

        ResultWriter result(std::move(columns));
        for (;;) {
            const int code = sqlite3_step(statement.get());
            if (code == SQLITE_DONE) break;
            if (code != SQLITE_ROW) fail(failureText(code));
            if (result.rowCount() >= kMaxRows)
                throw StepFailure("Query result exceeds 10,000 rows. Add a LIMIT or page the query.");
            result.addRow(statement.get());
        }
        result.finish(runner, step, scope);
        return;
    }

    // Execute mode: one statement in a transaction that is committed only when everything succeeded.
    // The statement is finished before COMMIT (an active statement, such as one with RETURNING, makes
    // COMMIT fail), and a failed COMMIT rolls back and fails rather than reporting rows that are gone.
    const auto rollBackAndFail = [&](int code) {
        const auto reason = failureText(code);
        statement.reset();
        sqlite3_progress_handler(db.get(), 0, nullptr, nullptr); // the deadline must not stop the rollback
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        fail(reason);
    };
    if (const int begun = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr); begun != SQLITE_OK)
        fail(failureText(begun));
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) rollBackAndFail(result);
    if (const int finished = sqlite3_reset(statement.get()); finished != SQLITE_OK) rollBackAndFail(finished);
    const sqlite3_int64 changes = sqlite3_changes64(db.get());
    statement.reset();
    if (const int committed = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
        committed != SQLITE_OK)
        rollBackAndFail(committed);
    runner.output(step, std::to_string(changes), scope);
}

} // namespace vantrel
