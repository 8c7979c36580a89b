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
#include <unordered_set>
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
/// The file is this store's only while nobody else touches it. One that changed since this store last
/// read or wrote it (another size, time or file, or a copy no longer as it was read) is read again
/// before the next write, never overwritten from what was read before: the records it now holds are
/// the history, and the additions not yet written go before them; a record it no longer holds was
/// taken out there and stays out. A file that no longer reads as a history is set aside as any
/// unreadable one, and the records whose copies still read are kept.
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
    /// (a newer addition's write replaces one not yet begun). A failed write is ignored. A file that
    /// changed since it was read or written is read again first (see above), here or, when a write is
    /// under way, once the writer has found it.
    void add(RunRecord record);
    /// Waits until the file holds every addition so far (or its write failed), reading a file that
    /// changed meanwhile again.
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
    /// whose copy was left in a file that no longer holds it throws std::runtime_error.
    [[nodiscard]] static std::string fileText(const std::vector<RunRecord>& records);
    /// The same text, handed to `sink` in pieces: each workflow copy as it stands where it is kept.
    static void writeFileText(const std::vector<RunRecord>& records, const ContentSink& sink);

    /// What tells one state of the history file from another: its file, size and times. Equal when
    /// the file is absent both times.
    struct FileState {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;  // of the inode, in nanoseconds
        friend bool operator==(const FileState&, const FileState&) = default;
    };

Q_SIGNALS:
    void recordsChanged();

private:
    /// What reading the history file gave: its records, or nothing when it is missing (`absent`), does
    /// not hold a history (`unreadable`: set aside before the next write) or cannot be read at all.
    struct Reading {
        std::optional<std::vector<RunRecord>> records;
        bool absent = false;
        bool unreadable = false;
        FileState state;
    };
    [[nodiscard]] Reading readFile() const;
    void loadFile();
    /// Reads the file again when it changed since it was read or written and no write is under way.
    void reloadIfChanged();
    /// Reads the file again (no write under way) and puts its records in place of those read before.
    void reload();
    /// After the writer found the file changed: reads it again and writes the additions with it.
    void reloadAndWrite();
    /// Has the writer write the records as they stand (the file set aside first when unreadable).
    void write();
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
    /// Guarded by m_writeMutex: the file as this store last read or wrote it, and the ids of the records
    /// it held then; and whether the writer found it changed since and wrote nothing.
    FileState m_known;
    std::unordered_set<std::string> m_knownIDs;
    bool m_mustReload = false;
    int m_changesInARow = 0; // writes that found the file changed, one after another
    static constexpr int kRereadsInARow = 3;
    std::jthread m_writer; // last: stopped and joined before the rest goes
};

} // namespace vantrel
