// App/RunHistoryStore.h: the run history, newest first, mirrored to one JSON file in the data folder.
#pragma once

#include "App/RunRecord.h"
#include "VantrelCore/Support/Files.h"

#include <QtCore/QObject>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel {

/// How a history file is read: string literals longer than `longLiteral` characters are left in the
/// file, which is read `chunk` bytes at a time (never 0).
struct HistoryFileReading {
    std::size_t longLiteral = 4096;
    std::size_t chunk = std::size_t{1} << 20;
};

/// The history of finished runs: at most `kLimit` records after each addition, newest first, kept in
/// memory and written whole to "run-history.json" in the data folder after every addition, by a writer
/// thread of its own (a history that holds large workflows takes a while to write, which the GUI thread
/// is spared); `flush` and the destructor wait for the writes. Nothing
/// here is ever reported to the user: a file that cannot be written leaves the records in memory until
/// the next write succeeds.
///
/// Reading is forgiving: of a file that holds a JSON array every record that decodes is kept and a
/// malformed one is skipped; a file that is not a JSON array at all (or too large to read) is kept as
/// "run-history.unreadable.json" (replacing an older one) before the next addition writes a new file,
/// so a damaged history is never overwritten unseen. Loading holds only the text around the records'
/// large workflow copies in memory: each copy stays in the file, which stays open while a record
/// refers to it (an addition replaces the file with a new one, so the old one stays whole), and is read
/// from there when a repeat or a write needs it.
///
/// Thread: GUI thread; the writer serialises and writes a copy of the records, and `m_writeMutex`
/// guards what passes between the two.
class RunHistoryStore : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kLimit = 50;
    /// A history file above this size is not read; it is set aside as unreadable.
    static constexpr std::uint64_t kLargestHistoryFile = std::uint64_t{256} << 20;

    /// Creates the data folder when missing (mode 0700; a failure is ignored) and loads its history
    /// file. A missing or unreadable file gives an empty history.
    explicit RunHistoryStore(const std::string& dataFolder, QObject* parent = nullptr);
    /// Waits for the writes of the additions so far.
    ~RunHistoryStore() override;
    RunHistoryStore(const RunHistoryStore&) = delete;
    RunHistoryStore& operator=(const RunHistoryStore&) = delete;

    /// The records, newest first. A file holding more than `kLimit` is read whole and cut at the next
    /// addition.
    [[nodiscard]] const std::vector<RunRecord>& records() const { return m_records; }
    /// The history file.
    [[nodiscard]] const std::string& url() const { return m_url; }
    /// Where a history file that cannot be read is kept.
    [[nodiscard]] std::string unreadableURL() const;
    [[nodiscard]] std::size_t limit() const { return kLimit; }

    /// Puts the record first, drops the oldest beyond `kLimit` and has the file rewritten atomically
    /// (a newer addition's write replaces one not yet begun). A failed write is ignored.
    void add(RunRecord record);
    /// Waits until the file holds every addition so far (or its write failed).
    void flush();

    /// Reads the text of a history file: the records that decode, in file order, a malformed one
    /// skipped. Nothing when the text is not a JSON array.
    [[nodiscard]] static std::optional<std::vector<RunRecord>> readRecords(std::string_view text);
    /// As above for a whole file's text, which the records' workflow copies then share, kept where
    /// they are.
    [[nodiscard]] static std::optional<std::vector<RunRecord>>
    readRecords(std::shared_ptr<const std::string> file);
    /// As above for an open history file, read from its start, with the same outcome; also nothing
    /// when it holds more than `kLargestHistoryFile` bytes or a read fails. Only the text around the
    /// long literals is held in memory: a workflow copy among them stays in the file, which the copies
    /// share; any other record that holds one is read whole from the file.
    [[nodiscard]] static std::optional<std::vector<RunRecord>>
    readRecords(std::shared_ptr<const FileDescriptor> file, HistoryFileReading reading = {});
    /// The text of a history file holding these records: a compact JSON array in their order. A record
    /// whose copy was left in a file that no longer holds it is left out.
    [[nodiscard]] static std::string fileText(const std::vector<RunRecord>& records);
    /// The same text, handed to `sink` in pieces: each workflow copy as it stands where it is kept.
    static void writeFileText(const std::vector<RunRecord>& records, const ContentSink& sink);

Q_SIGNALS:
    void recordsChanged();

private:
    void loadFile();
    [[nodiscard]] bool setAsideUnreadableFile();
    void writeLoop(const std::stop_token& stop);

    std::string m_url;
    std::vector<RunRecord> m_records;
    /// The file on disk is not a history this store can read; it is moved away before the first write.
    bool m_fileIsUnreadable = false;

    std::mutex m_writeMutex;
    std::condition_variable_any m_writeChanged;
    std::optional<std::vector<RunRecord>> m_toWrite; // guarded by m_writeMutex: the next file's records
    bool m_writing = false;                          // guarded by m_writeMutex
    std::jthread m_writer;                           // last: stopped and joined before the rest goes
};

} // namespace vantrel
