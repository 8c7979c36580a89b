// App/RunHistoryStore.cpp: loading, trimming and writing the run history file.
#include "App/RunHistoryStore.h"

#include "App/VantrelPaths.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vantrel {

namespace {

// A string literal whose content was left in the file: its quotes stand in the outline as `""`.
struct LeftInFile {
    std::size_t at;             // where its opening quote stands in the outline
    std::uint64_t fileOffset;   // where its content starts in the file
    std::size_t length;         // of its content
    std::uint64_t removedAfter; // the contents left out up to and including this one
};

// The history file's text with the content of every long string literal left out, which is nearly all
// of a history of large workflows: what the records' other members and the array around them need.
struct HistoryOutline {
    std::string text;
    std::vector<LeftInFile> leftOut; // in file order
    bool tooLarge = false;
};

std::optional<HistoryOutline> readOutline(int fd, const HistoryFileReading& reading);
std::optional<std::vector<RunRecord>> readOutlinedRecords(std::shared_ptr<const FileDescriptor> file,
                                                          HistoryOutline outline);

RunHistoryStore::FileState stateOf(const struct stat& info) {
    RunHistoryStore::FileState state;
    state.exists = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    state.changed = std::int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec;
    return state;
}

// The file at the path now: absent when there is none (or it cannot be looked at).
RunHistoryStore::FileState stateOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? stateOf(info) : RunHistoryStore::FileState{};
}

std::unordered_set<std::string> idsOf(const std::vector<RunRecord>& records) {
    std::unordered_set<std::string> ids;
    for (const RunRecord& record : records)
        ids.insert(record.id);
    return ids;
}

} // namespace

RunHistoryStore::RunHistoryStore(const std::string& dataFolder, QObject* parent)
    : QObject(parent)
    , m_url(standardizedPath(dataFolder) + "/run-history.json") {
    VantrelPaths::makeFolders(dataFolder); // a failure shows as an unreadable (empty) history
    loadFile();
}

std::string RunHistoryStore::unreadableURL() const {
    return parentPath(m_url) + "/run-history.unreadable.json";
}

RunHistoryStore::Reading RunHistoryStore::readFile() const {
    Reading reading;
    auto file = std::make_shared<const FileDescriptor>(openRegularFile(m_url));
    if (!file->valid()) {
        // Nothing there (the usual case before the first run), or nothing that holds a history.
        reading.state = stateOf(m_url);
        reading.absent = !reading.state.exists;
        return reading;
    }
    struct stat info {};
    if (::fstat(file->get(), &info) == 0) reading.state = stateOf(info);
    std::optional<HistoryOutline> outline = readOutline(file->get(), HistoryFileReading{});
    if (!outline) return reading; // as a file that cannot be read at all
    if (!outline->tooLarge) reading.records = readOutlinedRecords(std::move(file), std::move(*outline));
    reading.unreadable = !reading.records;
    return reading;
}

void RunHistoryStore::loadFile() {
    Reading reading = readFile();
    m_fileIsUnreadable = reading.unreadable;
    {
        const std::lock_guard lock(m_writeMutex);
        m_known = reading.state;
        m_knownIDs = reading.records ? idsOf(*reading.records) : std::unordered_set<std::string>{};
    }
    if (!reading.records) return;
    m_records = std::move(*reading.records);
    Q_EMIT recordsChanged();
}

void RunHistoryStore::reloadIfChanged() {
    {
        const std::lock_guard lock(m_writeMutex);
        // A write under way will find a change itself, and its own file is not yet known here.
        if (m_toWrite || m_writing) return;
        if (!m_mustReload && stateOf(m_url) == m_known) return;
    }
    reload();
}

void RunHistoryStore::reload() {
    Reading reading = readFile();
    std::unordered_set<std::string> readBefore;
    {
        const std::lock_guard lock(m_writeMutex);
        readBefore = std::move(m_knownIDs);
    }
    std::vector<RunRecord> records;
    if (reading.records) {
        // The file's records are the history; the additions it never held go before them, newest
        // first, and a record it held and no longer does was taken out there.
        const std::unordered_set<std::string> inFile = idsOf(*reading.records);
        for (RunRecord& record : m_records) {
            if (!readBefore.contains(record.id) && !inFile.contains(record.id))
                records.push_back(std::move(record));
        }
        records.insert(records.end(), std::make_move_iterator(reading.records->begin()),
                       std::make_move_iterator(reading.records->end()));
        m_fileIsUnreadable = false;
    } else if (reading.absent) {
        // The history was removed: what this store wrote went with it, its later additions stay.
        for (RunRecord& record : m_records) {
            if (!readBefore.contains(record.id)) records.push_back(std::move(record));
        }
        m_fileIsUnreadable = false;
    } else {
        // Not a history now (cut short, say), which is set aside whole before the next write, or a file
        // that cannot be read at all: the next write keeps every record whose copy is still where it
        // was read.
        for (RunRecord& record : m_records) {
            if (record.workflow.readable()) records.push_back(std::move(record));
        }
        m_fileIsUnreadable = reading.unreadable;
    }
    {
        const std::lock_guard lock(m_writeMutex);
        m_known = reading.state;
        m_knownIDs = reading.records ? idsOf(*reading.records) : std::unordered_set<std::string>{};
        m_mustReload = false;
    }
    m_records = std::move(records);
    Q_EMIT recordsChanged();
}

bool RunHistoryStore::setAsideUnreadableFile() {
    if (!m_fileIsUnreadable) return true;
    if (std::rename(m_url.c_str(), unreadableURL().c_str()) != 0 && errno != ENOENT) return false;
    m_fileIsUnreadable = false;
    const std::lock_guard lock(m_writeMutex);
    m_known = stateOf(m_url);
    m_knownIDs.clear();
    return true;
}

void RunHistoryStore::add(RunRecord record) {
    reloadIfChanged();
    m_records.insert(m_records.begin(), std::move(record));
    Q_EMIT recordsChanged();
    if (m_records.size() > kLimit) {
        m_records.resize(kLimit);
        Q_EMIT recordsChanged();
    }
    write();
}

void RunHistoryStore::write() {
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

void RunHistoryStore::reloadAndWrite() {
    {
        const std::lock_guard lock(m_writeMutex);
        if (!m_mustReload || m_toWrite || m_writing) return;
    }
    reload();
    if (m_records.size() > kLimit) {
        m_records.resize(kLimit);
        Q_EMIT recordsChanged();
    }
    write();
}

void RunHistoryStore::flush() {
    // A file that keeps changing under every write is left for the next addition to try again.
    for (int reading = 0; reading < kRereadsInARow; ++reading) {
        {
            std::unique_lock lock(m_writeMutex);
            m_writeChanged.wait(lock, [this] { return !m_toWrite && !m_writing; });
            if (!m_mustReload) return;
        }
        reloadAndWrite();
    }
    std::unique_lock lock(m_writeMutex);
    m_writeChanged.wait(lock, [this] { return !m_toWrite && !m_writing; });
}

RunHistoryStore::~RunHistoryStore() {
    flush();
}

void RunHistoryStore::writeLoop(const std::stop_token& stop) {
    for (;;) {
        std::vector<RunRecord> records;
        FileState expected;
        {
            std::unique_lock lock(m_writeMutex);
            if (!m_writeChanged.wait(lock, stop, [this] { return m_toWrite.has_value(); })) return;
            records = std::move(*m_toWrite);
            m_toWrite.reset();
            m_writing = true;
            expected = m_known;
        }
        bool changed = stateOf(m_url) != expected;
        std::optional<FileState> written;
        if (!changed) {
            try {
                // Written in pieces: the copies, nearly all of the file, go from where they are to the
                // file.
                writeFileAtomically(m_url,
                                    [&records](const ContentSink& sink) { writeFileText(records, sink); });
                written = stateOf(m_url);
            } catch (const std::system_error&) {
                // The record is in memory; the next successful write stores it with the others.
            } catch (const std::runtime_error&) {
                // A copy is no longer as it was read: the file changed in place, and nothing was written.
                changed = true;
            }
        }
        {
            const std::lock_guard lock(m_writeMutex);
            m_writing = false;
            if (written) {
                m_known = *written;
                m_knownIDs = idsOf(records);
            }
            if (changed) {
                // Any later list was made from the same stale records: the GUI thread makes a new one.
                m_mustReload = true;
                m_toWrite.reset();
            }
            // A file that keeps changing under every write is left for the next addition.
            m_changesInARow = changed ? m_changesInARow + 1 : 0;
            changed = changed && m_changesInARow <= kRereadsInARow;
        }
        m_writeChanged.notify_all();
        if (changed)
            QMetaObject::invokeMethod(
                this, [this] { reloadAndWrite(); }, Qt::QueuedConnection);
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

// Where the closing quote of the string literal that starts at `open` stands; npos when the text ends
// first. Copies of workflows run to megabytes, so the quote is searched for, not walked to.
std::size_t stringEnd(std::string_view text, std::size_t open) {
    std::size_t at = open + 1;
    while (true) {
        const void* found = std::memchr(text.data() + at, '"', text.size() - at);
        if (!found) return std::string_view::npos;
        const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        std::size_t backslashes = 0;
        while (quote - backslashes > open + 1 && text[quote - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0) return quote;
        at = quote + 1;
    }
}

// The "workflow" member's string literal (its quotes included) in the text of one record object: the
// last one written, as the reader keeps the last of a repeated key. Nothing when the object's own keys
// are not all plain text (an escape in a key could spell "workflow" too), when the member holds no
// string, or when the text does not scan as an object: such a record is read the ordinary way.
std::optional<std::pair<std::size_t, std::size_t>> workflowLiteral(std::string_view object) {
    if (object.empty() || object.front() != '{') return std::nullopt;
    std::optional<std::pair<std::size_t, std::size_t>> found;
    int depth = 0;
    bool expectKey = false;
    for (std::size_t at = 0; at < object.size(); ++at) {
        const char c = object[at];
        if (c == '"') {
            const std::size_t end = stringEnd(object, at);
            if (end == std::string_view::npos) return std::nullopt;
            if (depth == 1 && expectKey) {
                const std::string_view key = object.substr(at + 1, end - at - 1);
                if (key.find('\\') != std::string_view::npos) return std::nullopt;
                std::size_t value = end + 1;
                while (value < object.size() && isJSONSpace(object[value]))
                    ++value;
                if (value == object.size() || object[value] != ':') return std::nullopt;
                ++value;
                while (value < object.size() && isJSONSpace(object[value]))
                    ++value;
                if (key == "workflow") {
                    if (value == object.size() || object[value] != '"') return std::nullopt;
                    const std::size_t valueEnd = stringEnd(object, value);
                    if (valueEnd == std::string_view::npos) return std::nullopt;
                    found = std::pair(value, valueEnd + 1);
                    at = valueEnd;
                } else {
                    at = value - 1;
                }
                expectKey = false;
                continue;
            }
            at = end;
        } else if (c == '{' || c == '[') {
            ++depth;
            expectKey = depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectKey = true;
        }
    }
    return found;
}

// The Base64 text of a string literal that holds nothing but the Base64 alphabet and "\/" (the form this
// store writes), without reading it as JSON; nothing for any other literal.
std::optional<std::string> plainBase64(std::string_view literal) {
    std::string_view content = literal.substr(1, literal.size() - 2);
    std::string text;
    text.reserve(content.size());
    while (!content.empty()) {
        const std::size_t backslash = content.find('\\');
        text.append(content.substr(0, backslash));
        if (backslash == std::string_view::npos) break;
        if (backslash + 1 == content.size() || content[backslash + 1] != '/') return std::nullopt;
        text += '/';
        content.remove_prefix(backslash + 2);
    }
    return text;
}

// Reads one record object. The workflow copy, nearly all of the text, is not read as JSON: the rest of
// the object is, with an empty string in its place, and the copy goes straight to its Base64 check.
// Whatever that path cannot take (another form of the literal, a copy that is not Base64) is read the
// ordinary way, so the outcome is always that of reading the element as JSON: a text that is not JSON
// throws, a record that does not decode is nothing.
std::optional<RunRecord> readRecord(const std::shared_ptr<const std::string>& file,
                                    std::string_view elementText) {
    if (const auto literal = workflowLiteral(elementText)) {
        const std::string_view quoted = elementText.substr(literal->first, literal->second - literal->first);
        // The file's own form stays where it is; another writer's form is copied into this one.
        std::optional<WorkflowCopy> copy =
            WorkflowCopy::fromEscapedBase64(file, quoted.substr(1, quoted.size() - 2));
        if (!copy) {
            std::optional<std::string> base64 = plainBase64(quoted);
            if (base64) copy = WorkflowCopy::fromBase64(std::move(*base64));
        }
        if (copy) {
            std::string rest;
            rest.reserve(elementText.size() - quoted.size() + 2);
            rest.append(elementText.substr(0, literal->first));
            rest += "\"\"";
            rest.append(elementText.substr(literal->second));
            std::optional<RunRecord> record = RunRecord::fromJSON(JSONValue::parse(rest));
            if (record) record->workflow = std::move(*copy);
            return record;
        }
    }
    // Each element is read on its own: the reader then works in buffers the size of one record, which
    // it keeps from one record to the next, instead of fresh ones the size of the whole history.
    // One damaged record costs that record, not the history. The copies are most of the file, so
    // each record takes its copy's text over from the parsed value instead of copying it.
    return RunRecord::fromJSON(JSONValue::parse(elementText));
}

// The file is read through one buffer, so reading it touches no fresh memory beyond the outline:
// fresh pages cost far more than the copy out of the page cache.
std::optional<HistoryOutline> readOutline(int fd, const HistoryFileReading& reading) {
    HistoryOutline outline;
    std::string buffer(std::max<std::size_t>(reading.chunk, 1), '\0');
    std::uint64_t offset = 0; // of the buffer's first byte in the file
    bool inString = false;
    bool leftOut = false;         // the open string's content is being left out
    std::size_t open = 0;         // where the open string's quote stands in the outline
    std::uint64_t contentAt = 0;  // where its content starts in the file
    std::size_t backslashRun = 0; // backslashes that end its content so far
    std::uint64_t removed = 0;
    for (;;) {
        const ssize_t count = ::read(fd, buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        if (offset + static_cast<std::uint64_t>(count) > RunHistoryStore::kLargestHistoryFile) {
            outline.tooLarge = true;
            return outline;
        }
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(count));
        std::size_t at = 0;
        while (at < chunk.size()) {
            const std::size_t quote = chunk.find('"', at);
            if (!inString) {
                const std::size_t end = quote == std::string_view::npos ? chunk.size() : quote + 1;
                outline.text.append(chunk.substr(at, end - at));
                if (quote != std::string_view::npos) {
                    inString = true;
                    leftOut = false;
                    open = outline.text.size() - 1;
                    contentAt = offset + end;
                    backslashRun = 0;
                }
                at = end;
                continue;
            }
            // A quote ends the string unless an odd run of backslashes escapes it.
            const std::string_view content =
                chunk.substr(at, (quote == std::string_view::npos ? chunk.size() : quote) - at);
            std::size_t run = 0;
            while (run < content.size() && content[content.size() - 1 - run] == '\\')
                ++run;
            backslashRun = run == content.size() ? backslashRun + run : run;
            if (!leftOut) {
                outline.text.append(content);
                if (outline.text.size() - open - 1 > reading.longLiteral) {
                    outline.text.resize(open + 1);
                    leftOut = true;
                }
            }
            if (quote == std::string_view::npos) break;
            at = quote + 1;
            if (backslashRun % 2 == 1) {
                if (!leftOut) outline.text += '"';
                backslashRun = 0;
                continue;
            }
            if (leftOut) {
                const auto length = static_cast<std::size_t>(offset + quote - contentAt);
                removed += length;
                outline.leftOut.push_back({open, contentAt, length, removed});
            }
            outline.text += '"';
            inString = false;
        }
        offset += static_cast<std::uint64_t>(count);
    }
    return outline;
}

// Reads the records of an outline: a record whose one long literal is its workflow copy, in the form
// this store writes, keeps the copy in the file; any other record with a long literal is read whole
// from the file the ordinary way, so the outcome is that of reading the file's whole text.
std::optional<std::vector<RunRecord>> readOutlinedRecords(std::shared_ptr<const FileDescriptor> file,
                                                          HistoryOutline outline) {
    const auto text = std::make_shared<const std::string>(std::move(outline.text));
    const std::optional<std::vector<std::string_view>> elements = arrayElements(*text);
    if (!elements) return std::nullopt;
    const std::vector<LeftInFile>& leftOut = outline.leftOut;
    // The file's offset of a place in the outline.
    const auto fileOffset = [&](std::size_t at) {
        const auto after =
            std::lower_bound(leftOut.begin(), leftOut.end(), at,
                             [](const LeftInFile& left, std::size_t place) { return left.at < place; });
        return at + (after == leftOut.begin() ? 0 : std::prev(after)->removedAfter);
    };
    std::string scratch; // one copy's text at a time, for its check
    std::vector<RunRecord> records;
    records.reserve(elements->size());
    for (const std::string_view elementText : *elements) {
        const std::size_t start = static_cast<std::size_t>(elementText.data() - text->data());
        const std::size_t end = start + elementText.size();
        const auto first =
            std::lower_bound(leftOut.begin(), leftOut.end(), start,
                             [](const LeftInFile& left, std::size_t place) { return left.at < place; });
        const auto last =
            std::lower_bound(first, leftOut.end(), end,
                             [](const LeftInFile& left, std::size_t place) { return left.at < place; });
        try {
            if (first == last) {
                if (std::optional<RunRecord> record = readRecord(text, elementText))
                    records.push_back(std::move(*record));
                continue;
            }
            if (last - first == 1) {
                const auto literal = workflowLiteral(elementText);
                if (literal && start + literal->first == first->at) {
                    scratch.resize(first->length);
                    if (!readFileAt(file->get(), first->fileOffset, scratch)) return std::nullopt;
                    if (std::optional<WorkflowCopy> copy =
                            WorkflowCopy::inFile(file, first->fileOffset, scratch)) {
                        // The outline holds the record with an empty string in the copy's place.
                        std::optional<RunRecord> record = RunRecord::fromJSON(JSONValue::parse(elementText));
                        if (record) {
                            record->workflow = std::move(*copy);
                            records.push_back(std::move(*record));
                        }
                        continue;
                    }
                }
            }
            const std::uint64_t from = fileOffset(start);
            auto whole =
                std::make_shared<std::string>(static_cast<std::size_t>(fileOffset(end) - from), '\0');
            if (!readFileAt(file->get(), from, *whole)) return std::nullopt;
            std::shared_ptr<const std::string> owner = std::move(whole);
            if (std::optional<RunRecord> record = readRecord(owner, *owner))
                records.push_back(std::move(*record));
        } catch (const JSONParseError&) {
            return std::nullopt;
        }
    }
    return records;
}

} // namespace

std::optional<std::vector<RunRecord>> RunHistoryStore::readRecords(std::string_view text) {
    return readRecords(std::make_shared<const std::string>(text));
}

std::optional<std::vector<RunRecord>> RunHistoryStore::readRecords(std::shared_ptr<const std::string> file) {
    // The outcome is that of reading the whole text at once: the array's own text is checked here, and
    // an element that does not read makes the whole file unreadable.
    const std::optional<std::vector<std::string_view>> elements = arrayElements(*file);
    if (!elements) return std::nullopt;
    std::vector<RunRecord> records;
    records.reserve(elements->size());
    for (const std::string_view elementText : *elements) {
        try {
            if (std::optional<RunRecord> record = readRecord(file, elementText))
                records.push_back(std::move(*record));
        } catch (const JSONParseError&) {
            return std::nullopt;
        }
    }
    return records;
}

std::optional<std::vector<RunRecord>> RunHistoryStore::readRecords(std::shared_ptr<const FileDescriptor> file,
                                                                   HistoryFileReading reading) {
    std::optional<HistoryOutline> outline = readOutline(file->get(), reading);
    if (!outline || outline->tooLarge) return std::nullopt;
    return readOutlinedRecords(std::move(file), std::move(*outline));
}

void RunHistoryStore::writeFileText(const std::vector<RunRecord>& records, const ContentSink& sink) {
    std::string piece = "[";
    std::string scratch; // a copy read from its file, or made in the file's form
    bool first = true;
    for (const RunRecord& record : records) {
        // A copy left in a history file that someone changed in place since throws: the file is not
        // written without it.
        const std::string_view copy = record.workflow.escapedText(scratch);
        if (!first) piece += ',';
        first = false;
        record.appendJSONBeforeWorkflow(piece);
        sink(piece);
        sink(copy);
        piece = "\"}";
    }
    piece += ']';
    sink(piece);
}

std::string RunHistoryStore::fileText(const std::vector<RunRecord>& records) {
    // One allocation for the whole text: about one character in 64 of the Base64 copies is a "/"
    // written as two.
    std::size_t estimate = 2;
    for (const RunRecord& record : records)
        estimate += record.workflow.escapedSizeEstimate() + record.name.size() + record.status.size() + 160;
    std::string text;
    text.reserve(estimate);
    writeFileText(records, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

} // namespace vantrel
