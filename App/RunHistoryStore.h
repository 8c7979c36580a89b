// App/RunHistoryStore.h: the run history, newest first, mirrored to one JSON file in the data folder.
#pragma once

#include "App/RunRecord.h"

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
/// so a damaged history is never overwritten unseen.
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
    /// The text of a history file holding these records: a compact JSON array in their order.
    [[nodiscard]] static std::string fileText(const std::vector<RunRecord>& records);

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
