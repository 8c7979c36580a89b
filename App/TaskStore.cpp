// App/TaskStore.cpp: listing, reading, writing, importing, exporting and trashing project files.
#include "App/TaskStore.h"

#include "App/VantrelPaths.h"
#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <QtCore/QByteArray>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>
#include <variant>

namespace vantrel {

namespace {

constexpr std::string_view kProjectSuffix = ".vantrel.json";
constexpr std::size_t kLongestBaseNameCharacters = 80;
// With " 99999" and the suffix the file name stays well inside the usual 255-byte limit.
constexpr std::size_t kLongestBaseNameBytes = 200;

using Clock = std::chrono::system_clock;

struct ProjectFile {
    std::string bytes;
    Clock::time_point modified;
};

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

Clock::time_point timeOf(const struct timespec& time) {
    const auto since = std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

// A project file's bytes and modification time, or the reason it cannot be used. Anything but a
// regular file is refused (a FIFO would block the GUI thread, a device never ends), and so is a file
// too large to be a project, before any byte is read.
std::variant<ProjectFile, std::string> readProjectFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errnoText(errno);
    if (!S_ISREG(info.st_mode)) return std::string("The file is not a regular file.");
    const std::string tooLarge = "The file is too large (over 100 MB).";
    if (static_cast<std::uint64_t>(info.st_size) > TaskStore::kLargestProjectFile) return tooLarge;
    errno = 0;
    std::optional<std::string> bytes = readRegularFile(path, TaskStore::kLargestProjectFile);
    if (!bytes) {
        const int error = errno;
        return error != 0 ? errnoText(error) : std::string("The file is not a regular file.");
    }
    if (bytes->size() > TaskStore::kLargestProjectFile) return tooLarge; // it grew while being read
    return ProjectFile{std::move(*bytes), timeOf(info.st_mtim)};
}

// The time the file was last written, or now when that cannot be read.
Clock::time_point modificationTime(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Clock::now();
    return timeOf(info.st_mtim);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0; // a dangling link takes the name as well
}

bool isProjectName(std::string_view name) {
    return name.ends_with(kProjectSuffix); // exact: ".VANTREL.JSON" or ".json" alone is no project
}

} // namespace

// The workflow name made into a base name that is safe and short enough for any file system.
std::string TaskStore::safeBaseName(std::string_view name) {
    // Blanks and tabs at the ends go first, so a tab there is trimmed rather than made a "-".
    std::string trimmed(trimSpaces(decodeUTF8Lossy(name)));
    // Every character replaced is ASCII, and no byte of a longer UTF-8 sequence is below 0x80. Control
    // characters would make names that shells and file managers show wrongly or not at all.
    for (char& c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F ||
            std::string_view("/:\\?%*|\"<>").find(c) != std::string_view::npos) {
            c = '-';
        }
    }
    const std::vector<std::size_t> starts = graphemeBoundaries(trimmed);
    if (trimmed.empty() || starts.empty()) return "Task";
    // starts holds the offset of each character and then the size: cut after the 80th character, then
    // at the last character boundary within 200 bytes.
    std::size_t end = starts[std::min(kLongestBaseNameCharacters, starts.size() - 1)];
    if (end > kLongestBaseNameBytes) {
        const auto past = std::upper_bound(starts.begin(), starts.end(), kLongestBaseNameBytes);
        end = *std::prev(past);
    }
    if (end == 0) return "Task"; // one character longer than 200 bytes
    return trimmed.substr(0, end);
}

TaskStore::TaskStore(std::string folder, QString examplesFolder, QObject* parent)
    : QObject(parent)
    , m_folder(standardizedPath(folder))
    , m_examplesFolder(std::move(examplesFolder)) {
    VantrelPaths::makeFolders(m_folder); // a failure shows as an empty listing
    load();
    if (m_tasks.empty()) seedExamples();
}

std::string TaskStore::defaultFolder(const Settings& settings) {
    return VantrelPaths::root(settings) + "/Tasks";
}

void TaskStore::setLastError(std::optional<std::string> text) {
    m_lastError = std::move(text);
    Q_EMIT lastErrorChanged();
}

void TaskStore::fail(std::string text) {
    setLastError(std::move(text));
}

void TaskStore::load() {
    std::vector<VantrelTask> loaded;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(m_folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (!isProjectName(name)) continue;
        const std::string path = entry->path().string();
        std::variant<ProjectFile, std::string> file = readProjectFile(path);
        auto* read = std::get_if<ProjectFile>(&file);
        if (!read) continue;
        try {
            loaded.push_back({makeUUID(), path, Workflow::decode(read->bytes), read->modified});
        } catch (const JSONParseError&) {
        } catch (const WorkflowLoadError&) {
        }
    }
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const VantrelTask& a, const VantrelTask& b) { return a.modified > b.modified; });
    m_tasks = std::move(loaded);
    Q_EMIT tasksChanged();
}

void TaskStore::seedExamples() {
    const QDir examples(m_examplesFolder);
    if (!examples.exists()) return;
    const QStringList names =
        examples.entryList({QStringLiteral("*.json")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        const std::string fileName = name.toStdString();
        if (!isProjectName(fileName)) continue;
        const std::string target = m_folder + "/" + fileName;
        if (exists(target)) continue; // the user's file of that name stays as it is
        QFile source(examples.filePath(name));
        if (!source.open(QIODevice::ReadOnly) || source.size() > static_cast<qint64>(kLargestProjectFile)) {
            continue;
        }
        const QByteArray bytes = source.readAll();
        // A new file with ordinary permissions: a copy of a resource would keep its read-only mode.
        try {
            writeFileAtomically(target,
                                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        } catch (const std::system_error&) {
        }
    }
    load();
}

std::string TaskStore::uniqueURL(std::string_view name) const {
    const std::string base = m_folder + "/" + safeBaseName(name);
    std::string candidate = base + std::string(kProjectSuffix);
    for (int number = 2; exists(candidate); ++number) {
        candidate = base + " " + std::to_string(number) + std::string(kProjectSuffix);
    }
    return candidate;
}

std::optional<VantrelTask> TaskStore::create(Workflow workflow) {
    VantrelTask task{makeUUID(), uniqueURL(workflow.name()), std::move(workflow), Clock::now()};
    if (!write(task)) return std::nullopt;
    task.modified = modificationTime(task.url);
    m_tasks.insert(m_tasks.begin(), task);
    Q_EMIT tasksChanged();
    return task;
}

bool TaskStore::write(const VantrelTask& task) {
    try {
        writeFileAtomically(task.url, task.workflow.encoded());
        return true;
    } catch (const JSONEncodeError& error) {
        fail("Could not save \u201C" + task.workflow.name() + "\u201D: " + error.what());
    } catch (const std::system_error& error) {
        fail("Could not save \u201C" + task.workflow.name() + "\u201D: " + error.what());
    }
    return false;
}

bool TaskStore::update(VantrelTask copy) {
    const auto stored =
        std::find_if(m_tasks.begin(), m_tasks.end(), [&](const VantrelTask& t) { return t.id == copy.id; });
    if (stored == m_tasks.end()) return false;
    if (!write(copy)) return false;
    copy.modified = modificationTime(copy.url);
    *stored = std::move(copy);
    Q_EMIT tasksChanged();
    return true;
}

TaskStore::EditOutcome TaskStore::edit(std::string_view id, const std::function<bool(Workflow&)>& change,
                                       const std::function<void(Workflow&)>& restore) {
    const auto stored =
        std::find_if(m_tasks.begin(), m_tasks.end(), [&](const VantrelTask& t) { return t.id == id; });
    if (stored == m_tasks.end()) return EditOutcome::notFound;
    if (!change(stored->workflow)) return EditOutcome::unchanged;
    if (!write(*stored)) {
        restore(stored->workflow);
        return EditOutcome::failed;
    }
    stored->modified = modificationTime(stored->url);
    Q_EMIT tasksChanged();
    return EditOutcome::saved;
}

void TaskStore::remove(const VantrelTask& task) {
    QFile file(QString::fromStdString(task.url));
    if (!file.moveToTrash()) {
        fail("Could not move \u201C" + task.workflow.name() +
             "\u201D to the Trash: " + file.errorString().toStdString());
        return;
    }
    std::erase_if(m_tasks, [&](const VantrelTask& t) { return t.id == task.id; });
    Q_EMIT tasksChanged();
}

std::optional<VantrelTask> TaskStore::importFile(std::string_view pathText) {
    const std::string path(pathText);
    const std::string prefix = "Could not import " + lastPathComponent(path) + ": ";
    std::variant<ProjectFile, std::string> file = readProjectFile(path);
    if (const auto* reason = std::get_if<std::string>(&file)) {
        fail(prefix + *reason);
        return std::nullopt;
    }
    try {
        return create(Workflow::decode(std::get<ProjectFile>(file).bytes));
    } catch (const JSONParseError& error) {
        fail(prefix + error.what());
    } catch (const WorkflowLoadError& error) {
        fail(prefix + error.what());
    }
    return std::nullopt;
}

void TaskStore::exportTo(const VantrelTask& task, std::string_view destination) {
    try {
        writeFileAtomically(destination, task.workflow.encoded());
    } catch (const JSONEncodeError& error) {
        fail(std::string("Could not export: ") + error.what());
    } catch (const std::system_error& error) {
        fail(std::string("Could not export: ") + error.what());
    }
}

} // namespace vantrel
