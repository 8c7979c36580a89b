// Platform/X11/DesktopEntry.cpp: the desktop-entry key file and Exec rules.
#include "Platform/X11/DesktopEntry.h"

#include "VantrelCore/DataActivities/ProcessTools.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Paths.h"
#include "VantrelCore/Support/Text.h"

#include <filesystem>
#include <system_error>

namespace vantrel {

namespace {

constexpr std::size_t kMaxEntryBytes = 1 << 20;

[[nodiscard]] std::string unescapedValue(std::string_view value) {
    std::string result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's':
            result += ' ';
            break;
        case 'n':
            result += '\n';
            break;
        case 't':
            result += '\t';
            break;
        case 'r':
            result += '\r';
            break;
        case '\\':
            result += '\\';
            break;
        default:
            // Other escapes belong to the Exec quoting and stay for it.
            result += '\\';
            result += next;
        }
    }
    return result;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id, std::string path) {
    DesktopEntry entry;
    entry.id = std::move(id);
    entry.path = std::move(path);
    bool inMainGroup = false;
    bool sawMainGroup = false;
    bool hasName = false;
    bool hidden = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimWhitespace(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        if (!inMainGroup) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimWhitespace(line.substr(0, equals));
        const std::string value = unescapedValue(trimWhitespace(line.substr(equals + 1)));
        if (key == "Name") {
            entry.name = value;
            hasName = true;
        } else if (key == "GenericName") {
            entry.genericName = value;
        } else if (key == "Exec") {
            entry.exec = value;
        } else if (key == "Icon") {
            entry.icon = value;
        } else if (key == "StartupWMClass") {
            entry.startupWMClass = value;
        } else if (key == "Terminal") {
            entry.terminal = value == "true";
        } else if (key == "Hidden") {
            hidden = value == "true";
        }
    }
    if (!sawMainGroup || !hasName || hidden) return std::nullopt;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const std::string& path, std::string id) {
    // The reader hands over one byte beyond the cap to tell a bigger file, which is no entry: its first
    // megabyte alone could name another program than the whole file does.
    const auto text = readRegularFile(path, kMaxEntryBytes);
    if (!text || text->size() > kMaxEntryBytes) return std::nullopt;
    return parse(*text, std::move(id), path);
}

std::optional<std::vector<std::string>>
DesktopEntry::launchArguments(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv;
    std::string current;
    bool inArgument = false; // something (possibly an empty quoted text) started the current argument
    bool dropped = false;    // the current argument was only a field code that expands to nothing
    const std::string_view line = exec;
    const auto finish = [&] {
        if (inArgument && !(dropped && current.empty())) argv.push_back(current);
        current.clear();
        inArgument = false;
        dropped = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            finish();
        } else if (c == '"') {
            inArgument = true;
            for (++i;; ++i) {
                if (i >= line.size()) return std::nullopt;
                if (line[i] == '"') break;
                if (line[i] == '\\' && i + 1 < line.size() &&
                    std::string_view("\"`$\\").find(line[i + 1]) != std::string_view::npos) {
                    ++i;
                }
                current += line[i];
            }
        } else if (c == '%') {
            if (i + 1 >= line.size()) return std::nullopt;
            const char code = line[++i];
            inArgument = true;
            switch (code) {
            case '%':
                current += '%';
                break;
            case 'c':
                current += name;
                break;
            case 'k':
                current += path;
                break;
            case 'i':
                // "--icon" and the icon are two arguments of their own; text before the code stays
                // an argument of its own.
                inArgument = !current.empty();
                finish();
                if (!icon.empty()) {
                    argv.push_back("--icon");
                    argv.push_back(icon);
                }
                break;
            case 'f':
            case 'F':
            case 'u':
            case 'U':
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                dropped = true;
                break;
            default:
                return std::nullopt;
            }
        } else {
            inArgument = true;
            current += c;
        }
    }
    finish();
    if (argv.empty() || argv.front().empty()) return std::nullopt;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

const DesktopEntry* entryNamed(const std::vector<DesktopEntry>& entries, std::string_view name) {
    if (name.empty()) return nullptr;
    // Closing an application matches its name ignoring case; opening it takes the same spellings.
    const std::string wanted = lowercased(name);
    for (const auto field : {&DesktopEntry::name, &DesktopEntry::genericName}) {
        for (const DesktopEntry& entry : entries) {
            if (!entry.terminal && lowercased(entry.*field) == wanted) return &entry;
        }
    }
    return nullptr;
}

const DesktopEntry* matchingEntry(const std::vector<DesktopEntry>& entries, std::string_view wmClass,
                                  const std::string& executable) {
    for (const DesktopEntry& entry : entries) {
        if (!wmClass.empty() && entry.startupWMClass == wmClass) return &entry;
    }
    for (const DesktopEntry& entry : entries) {
        const auto argv = entry.launchArguments({});
        if (!argv) continue;
        std::optional<std::string> program = argv->front();
        if (program->find('/') == std::string::npos) program = ProcessTools::find(*program);
        std::error_code error;
        if (program && !executable.empty() && std::filesystem::equivalent(*program, executable, error))
            return &entry;
    }
    return nullptr;
}

ApplicationIdentity applicationIdentity(const std::vector<DesktopEntry>& entries, std::string_view wmClass,
                                        const std::string& executable,
                                        const std::optional<std::string>& accessibilityName) {
    if (const DesktopEntry* entry = matchingEntry(entries, wmClass, executable))
        return {entry->id, entry->name};
    ApplicationIdentity identity;
    identity.bundleId = std::string(wmClass);
    if (accessibilityName && !accessibilityName->empty()) {
        identity.name = *accessibilityName;
    } else {
        identity.name = lastPathComponent(executable);
    }
    return identity;
}

} // namespace vantrel
