// App/RunHistoryStore.cpp: loading, trimming and writing the run history file.
#include "App/RunHistoryStore.h"

#include "App/VantrelPaths.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

namespace vantrel {

RunHistoryStore::RunHistoryStore(const std::string& dataFolder, QObject* parent)
    : QObject(parent)
    , m_url(standardizedPath(dataFolder) + "/run-history.json") {
    VantrelPaths::makeFolders(dataFolder); // a failure shows as an unreadable (empty) history
    loadFile();
}

std::string RunHistoryStore::unreadableURL() const {
    return parentPath(m_url) + "/run-history.unreadable.json";
}

void RunHistoryStore::loadFile() {
    std::optional<std::string> bytes = readRegularFile(m_url, kLargestHistoryFile);
    if (!bytes) {
        // Nothing there (the usual case before the first run), or nothing that holds a history.
        return;
    }
    if (bytes->size() > kLargestHistoryFile) {
        m_fileIsUnreadable = true;
        return;
    }
    std::optional<std::vector<RunRecord>> records = readRecords(*bytes);
    if (!records) {
        m_fileIsUnreadable = true;
        return;
    }
    m_records = std::move(*records);
    Q_EMIT recordsChanged();
}

bool RunHistoryStore::setAsideUnreadableFile() {
    if (!m_fileIsUnreadable) return true;
    if (std::rename(m_url.c_str(), unreadableURL().c_str()) != 0 && errno != ENOENT) return false;
    m_fileIsUnreadable = false;
    return true;
}

void RunHistoryStore::add(RunRecord record) {
    m_records.insert(m_records.begin(), std::move(record));
    Q_EMIT recordsChanged();
    if (m_records.size() > kLimit) {
        m_records.resize(kLimit);
        Q_EMIT recordsChanged();
    }
    // Writing over an unreadable file that could not be moved aside would lose it; the records wait
    // in memory for a later addition instead.
    if (!setAsideUnreadableFile()) return;
    {
        const std::lock_guard lock(m_writeMutex);
        m_toWrite = m_records;
    }
    m_writeChanged.notify_all();
    if (!m_writer.joinable()) m_writer = std::jthread([this](std::stop_token stop) { writeLoop(stop); });
}

void RunHistoryStore::flush() {
    std::unique_lock lock(m_writeMutex);
    m_writeChanged.wait(lock, [this] { return !m_toWrite && !m_writing; });
}

RunHistoryStore::~RunHistoryStore() {
    flush();
}

void RunHistoryStore::writeLoop(const std::stop_token& stop) {
    for (;;) {
        std::vector<RunRecord> records;
        {
            std::unique_lock lock(m_writeMutex);
            if (!m_writeChanged.wait(lock, stop, [this] { return m_toWrite.has_value(); })) return;
            records = std::move(*m_toWrite);
            m_toWrite.reset();
            m_writing = true;
        }
        const std::string text = fileText(records);
        try {
            writeFileAtomically(m_url, text);
        } catch (const std::system_error&) {
            // The record is in memory; the next successful write stores it with the others.
        }
        {
            const std::lock_guard lock(m_writeMutex);
            m_writing = false;
        }
        m_writeChanged.notify_all();
    }
}

namespace {

bool isJSONSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The texts of the elements of a JSON array, found by following its strings and nesting; nothing
// when the text around them is not that of an array or nests deeper than the reader allows there.
// Whether each element is valid JSON is left to the reader.
std::optional<std::vector<std::string_view>> arrayElements(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3); // as the reader skips it
    std::size_t at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && isJSONSpace(text[at]))
            ++at;
    };
    skipSpace();
    if (at == text.size() || text[at] != '[') return std::nullopt;
    ++at;
    std::vector<std::string_view> elements;
    skipSpace();
    if (at < text.size() && text[at] == ']') {
        ++at;
        skipSpace();
        return at == text.size() ? std::optional(elements) : std::nullopt;
    }
    while (true) {
        skipSpace();
        const std::size_t start = at;
        int depth = 0;
        bool inString = false;
        for (; at < text.size(); ++at) {
            const char c = text[at];
            if (inString) {
                if (c == '\\') {
                    ++at;
                } else if (c == '"') {
                    inString = false;
                }
            } else if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                // Inside the array an element's containers stand one level deeper than on their own.
                if (++depth >= kMaxJSONDepth) return std::nullopt;
            } else if (c == ']' || c == '}') {
                if (depth > 0) {
                    --depth;
                } else if (c == ']') {
                    break;
                } else {
                    return std::nullopt; // a brace that closes nothing ends no element
                }
            } else if (c == ',' && depth == 0) {
                break;
            }
        }
        if (at >= text.size()) return std::nullopt;
        std::size_t end = at;
        while (end > start && isJSONSpace(text[end - 1]))
            --end;
        const std::string_view element = text.substr(start, end - start);
        // The reader would skip a byte order mark at the start of an element, where the array has none.
        if (element.empty() || element.starts_with("\xEF\xBB\xBF")) return std::nullopt;
        elements.push_back(element);
        if (text[at] == ']') {
            ++at;
            skipSpace();
            return at == text.size() ? std::optional(elements) : std::nullopt;
        }
        ++at; // the comma
    }
}

} // namespace

std::optional<std::vector<RunRecord>> RunHistoryStore::readRecords(std::string_view text) {
    // Each element is read on its own: the reader then works in buffers the size of one record, which
    // it keeps from one record to the next, instead of fresh ones the size of the whole history. The
    // outcome is that of reading the whole text at once: the array's own text is checked here, and
    // an element that does not read makes the whole file unreadable.
    const std::optional<std::vector<std::string_view>> elements = arrayElements(text);
    if (!elements) return std::nullopt;
    std::vector<RunRecord> records;
    records.reserve(elements->size());
    for (const std::string_view elementText : *elements) {
        JSONValue element;
        try {
            element = JSONValue::parse(elementText);
        } catch (const JSONParseError&) {
            return std::nullopt;
        }
        // One damaged record costs that record, not the history. The copies are most of the file, so
        // each record takes its copy's text over from the parsed value instead of copying it.
        if (std::optional<RunRecord> record = RunRecord::fromJSON(std::move(element)))
            records.push_back(std::move(*record));
    }
    return records;
}

std::string RunHistoryStore::fileText(const std::vector<RunRecord>& records) {
    // One allocation for the whole file: about one character in 64 of the Base64 copies is a "/"
    // written as two.
    std::size_t estimate = 2;
    for (const RunRecord& record : records)
        estimate +=
            record.workflow.base64().size() * 65 / 64 + record.name.size() + record.status.size() + 160;
    std::string text;
    text.reserve(estimate);
    text += '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0) text += ',';
        records[i].appendJSON(text);
    }
    text += ']';
    return text;
}

} // namespace vantrel
