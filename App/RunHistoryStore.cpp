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
    JSONValue document;
    try {
        document = JSONValue::parse(*bytes);
    } catch (const JSONParseError&) {
        m_fileIsUnreadable = true;
        return;
    }
    const JSONValue::Array* elements = document.asArray();
    if (!elements) {
        m_fileIsUnreadable = true;
        return;
    }
    // One damaged record costs that record, not the history.
    m_records.reserve(elements->size());
    for (const JSONValue& element : *elements) {
        if (std::optional<RunRecord> record = RunRecord::fromJSON(element))
            m_records.push_back(std::move(*record));
    }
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
        // One allocation for the whole file: Base64 is 4/3 of the bytes, and about one character in
        // 64 of it is a "/" written as two.
        std::size_t estimate = 2;
        for (const RunRecord& record : records)
            estimate +=
                record.workflow.size() / 3 * 4 * 65 / 64 + record.name.size() + record.status.size() + 160;
        std::string text;
        text.reserve(estimate);
        text += '[';
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i > 0) text += ',';
            records[i].appendJSON(text);
        }
        text += ']';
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

} // namespace vantrel
