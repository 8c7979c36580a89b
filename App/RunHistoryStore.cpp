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

    const std::string text = fileText(m_records);
    try {
        writeFileAtomically(m_url, text);
    } catch (const std::system_error&) {
        // The record is in memory; the next successful write stores it with the others.
    }
}

std::optional<std::vector<RunRecord>> RunHistoryStore::readRecords(std::string_view text) {
    JSONValue document;
    try {
        document = JSONValue::parse(text);
    } catch (const JSONParseError&) {
        return std::nullopt;
    }
    JSONValue::Array* elements = document.asArray();
    if (!elements) return std::nullopt;
    // One damaged record costs that record, not the history. The copies are most of the file, so
    // each record takes its copy's text over from the parsed value instead of copying it.
    std::vector<RunRecord> records;
    records.reserve(elements->size());
    for (JSONValue& element : *elements) {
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
