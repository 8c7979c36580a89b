// Integrations/XLSXWriter.cpp: writing cells into one worksheet by patching the unpacked package as text.
#include "VantrelCore/Integrations/XLSX.h"
#include "VantrelCore/Integrations/XLSXInternal.h"
#include "VantrelCore/Support/FileDescriptor.h"
#include "VantrelCore/Support/Files.h"
#include "VantrelCore/Support/Numbers.h"
#include "VantrelCore/Support/StepFailure.h"
#include "VantrelCore/Support/TemporaryFile.h"
#include "VantrelCore/Support/Text.h"
#include "VantrelCore/Support/UUID.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace vantrel::XLSX {

using namespace xlsx_internal;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSheetNotWritten = "Worksheet could not be written.";
constexpr const char* kNotSaved = "The workbook could not be saved.";
constexpr const char* kUnplacedRows =
    "Worksheet could not be written because some of its rows or cells have no usable reference.";

constexpr const char* kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

std::string contentTypesTemplate() {
    return std::string(kDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           "</Types>";
}

std::string packageRelationshipsTemplate() {
    return std::string(kDeclaration) + "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
           "\"><Relationship Id=\"rId1\" Type=\"" + kRelationshipsNamespace +
           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

std::string workbookTemplate() {
    return std::string(kDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
           kRelationshipsNamespace + "\"><sheets></sheets></workbook>";
}

std::string workbookRelationshipsTemplate() {
    return std::string(kDeclaration) + "<Relationships xmlns=\"" + kPackageRelationshipsNamespace +
           "\"></Relationships>";
}

std::string worksheetTemplate() {
    return std::string(kDeclaration) + "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
           kRelationshipsNamespace + "\"><sheetData/></worksheet>";
}

std::string upperUUID() {
    std::string id = makeUUID();
    for (char& c : id)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    return id;
}

/// A folder or file removed when the write ends, whatever its outcome.
class RemovedOnExit {
public:
    explicit RemovedOnExit(fs::path path)
        : m_path(std::move(path)) {}
    RemovedOnExit(const RemovedOnExit&) = delete;
    RemovedOnExit& operator=(const RemovedOnExit&) = delete;
    ~RemovedOnExit() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

private:
    fs::path m_path;
};

/// The unpacked package: members are read and saved by their package paths.
class Package {
public:
    explicit Package(fs::path folder)
        : m_folder(std::move(folder)) {}

    [[nodiscard]] const fs::path& folder() const { return m_folder; }
    [[nodiscard]] fs::path pathOf(std::string_view member) const {
        return m_folder / fs::path(std::string(member));
    }
    [[nodiscard]] bool exists(std::string_view member) const {
        std::error_code error;
        return fs::symlink_status(pathOf(member), error).type() != fs::file_type::not_found && !error;
    }

    /// The member's text when it is a regular file holding UTF-8.
    [[nodiscard]] std::optional<std::string> read(std::string_view member) const {
        auto bytes = readRegularFile(pathOf(member).string(), kMaxUnpackedBytes);
        if (!bytes || bytes->size() > kMaxUnpackedBytes || !isValidUTF8(*bytes)) return std::nullopt;
        return bytes;
    }

    /// Creates the member's folders and writes the text, replacing any file there. Throws on failure.
    void save(std::string_view member, std::string_view text) const {
        const fs::path path = pathOf(member);
        fs::create_directories(path.parent_path());
        FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid())
            throw std::system_error(errno, std::generic_category(), "Could not save " + std::string(member));
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fd.get(), text.data() + written, text.size() - written);
            if (n < 0) {
                if (errno == EINTR) continue;
                const int error = errno;
                throw std::system_error(error, std::generic_category(),
                                        "Could not save " + std::string(member));
            }
            written += static_cast<std::size_t>(n);
        }
        if (fd.close() != 0)
            throw std::system_error(errno, std::generic_category(), "Could not save " + std::string(member));
    }

private:
    fs::path m_folder;
};

/// "N files, X bytes uncompressed, …" of `unzip -Zt`: the declared unpacked total.
std::optional<std::uint64_t> declaredUnpackedBytes(std::string_view summary) {
    const std::size_t comma = summary.find(", ");
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view rest = summary.substr(comma + 2);
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos || rest.substr(space).rfind(" bytes uncompressed", 0) != 0)
        return std::nullopt;
    const auto value = decimalInteger(rest.substr(0, space));
    if (!value || *value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(*value);
}

/// True when a `unzip -Z` listing holds an entry that is not a plain file or folder: zipinfo writes each
/// entry's mode first, so links, devices, pipes and sockets begin with "l", "c", "b", "p" or "s". The
/// header ("Archive:", "Zip file size:") and the closing total line begin otherwise.
bool listsSpecialEntry(std::string_view listing) {
    std::size_t start = 0;
    while (start < listing.size()) {
        std::size_t end = listing.find('\n', start);
        if (end == std::string_view::npos) end = listing.size();
        if (end > start && std::string_view("lcbps").find(listing[start]) != std::string_view::npos)
            return true;
        start = end + 1;
    }
    return false;
}

/// Unpacks the existing workbook into the package folder, refusing anything that could reach outside it:
/// absolute or ".." member paths, links and other special entries, and archives that unpack to more than
/// the cap. Members are extracted one by one through `unzip -p` with the remaining budget as the output
/// cap, because sizes declared in an archive can lie and `unzip -d` writes whatever the data holds.
void unpack(const std::string& path, const Package& package, const std::stop_token& stop) {
    const std::string archive = archiveArgument(path);
    const ToolRun names = runTool(kUnzip, {"-Z1", archive}, std::nullopt, std::size_t{64} << 20, stop);
    if (names.exitStatus != 0) throw StepFailure(kInvalidWorkbook);
    std::vector<std::string> members;
    std::size_t start = 0;
    while (start < names.output.size()) {
        std::size_t end = names.output.find('\n', start);
        if (end == std::string::npos) end = names.output.size();
        std::string_view name(names.output.data() + start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        std::string_view bare = name;
        if (bare.back() == '/') bare.remove_suffix(1);
        if (!bare.empty() && !isContainedMemberPath(bare)) throw StepFailure(kInvalidWorkbook);
        members.emplace_back(name);
    }
    const ToolRun totals = runTool(kUnzip, {"-Zt", archive}, std::nullopt, std::size_t{1} << 20, stop);
    const auto declared = totals.exitStatus == 0 ? declaredUnpackedBytes(totals.output) : std::nullopt;
    if (!declared || *declared > kMaxUnpackedBytes) throw StepFailure(kInvalidWorkbook);
    const ToolRun listing = runTool(kUnzip, {"-Z", archive}, std::nullopt, std::size_t{64} << 20, stop);
    if (listing.exitStatus != 0 || listsSpecialEntry(listing.output)) throw StepFailure(kInvalidWorkbook);

    std::size_t remaining = kMaxUnpackedBytes;
    for (const std::string& member : members) {
        if (member.back() == '/') {
            fs::create_directories(package.pathOf(std::string_view(member).substr(0, member.size() - 1)));
            continue;
        }
        ToolRun extract;
        try {
            extract =
                runTool(kUnzip, {"-p", archive, literalMemberPattern(member)}, std::nullopt, remaining, stop);
        } catch (const StepFailure&) {
            // Passing the output cap (or failing to run at all) on a member means the archive is not a
            // workbook this step can write.
            throw StepFailure(kInvalidWorkbook);
        }
        if (extract.exitStatus != 0 || extract.output.size() > remaining) throw StepFailure(kInvalidWorkbook);
        remaining -= extract.output.size();
        package.save(member, extract.output);
    }

    // What landed must be plain folders and files, within the cap.
    std::uintmax_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(package.folder(), fs::directory_options::none, error), end;
         !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        if (status.type() == fs::file_type::directory) continue;
        if (status.type() != fs::file_type::regular) throw StepFailure(kInvalidWorkbook);
        total += it->file_size();
        if (total > kMaxUnpackedBytes) throw StepFailure(kInvalidWorkbook);
    }
    if (error) throw std::system_error(error, "Could not list the unpacked workbook");
}

/// Reads a part needed for adding a sheet; a part that cannot be read stops the write rather than
/// being saved empty.
std::string readPart(const Package& package, std::string_view member) {
    auto text = package.read(member);
    if (!text) throw StepFailure(kSheetNotWritten);
    return std::move(*text);
}

/// Adds a worksheet to the package and gives its member path.
std::string addSheet(const Package& package, std::string_view name) {
    int number = 1;
    while (package.exists("xl/worksheets/sheet" + std::to_string(number) + ".xml"))
        ++number;
    const std::string member = "xl/worksheets/sheet" + std::to_string(number) + ".xml";

    std::string relationships = readPart(package, "xl/_rels/workbook.xml.rels");
    std::string workbook = readPart(package, "xl/workbook.xml");
    std::string contentTypes = readPart(package, "[Content_Types].xml");
    // Without their closing markers the new sheet could not be referenced: refuse rather than save a
    // sheet that no one can find.
    if (relationships.find("</Relationships>") == std::string::npos ||
        contentTypes.find("</Types>") == std::string::npos ||
        (workbook.find("<sheets/>") == std::string::npos && workbook.find("</sheets>") == std::string::npos))
        throw StepFailure(kSheetNotWritten);

    int k = 1;
    while (relationships.find("Id=\"rId" + std::to_string(k) + "\"") != std::string::npos)
        ++k;
    const std::string id = "rId" + std::to_string(k);
    relationships = replacingAll(relationships, "</Relationships>",
                                 "<Relationship Id=\"" + id + "\" Type=\"" + kRelationshipsNamespace +
                                     "/worksheet\" Target=\"worksheets/sheet" + std::to_string(number) +
                                     ".xml\"/></Relationships>");

    std::int64_t largest = 0;
    Pattern sheetIds(R"re(sheetId="(\d+)")re");
    for (auto match = sheetIds.find(workbook); match; match = sheetIds.find(workbook, match->end)) {
        if (const auto value = decimalInteger(match->group(workbook, 1))) largest = std::max(largest, *value);
    }
    if (largest == std::numeric_limits<std::int64_t>::max()) throw StepFailure(kSheetNotWritten);
    const std::string element = "<sheet name=\"" + escapeAttribute(name) + "\" sheetId=\"" +
                                std::to_string(largest + 1) + "\" r:id=\"" + id + "\"/>";
    if (workbook.find("<sheets/>") != std::string::npos)
        workbook = replacingAll(workbook, "<sheets/>", "<sheets>" + element + "</sheets>");
    else
        workbook = replacingAll(workbook, "</sheets>", element + "</sheets>");
    if (workbook.find("xmlns:r=") == std::string::npos)
        workbook = replacingAll(workbook, "<workbook ",
                                std::string("<workbook xmlns:r=\"") + kRelationshipsNamespace + "\" ");

    contentTypes =
        replacingAll(contentTypes, "</Types>",
                     "<Override PartName=\"/" + member +
                         "\" "
                         "ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");

    package.save(member, worksheetTemplate());
    package.save("xl/_rels/workbook.xml.rels", relationships);
    package.save("xl/workbook.xml", workbook);
    package.save("[Content_Types].xml", contentTypes);
    return member;
}

/// One cell of a rebuilt row: its existing XML, or a new value (nullptr for an existing cell).
struct RowCell {
    CellRef ref;
    std::string_view existing;
    const JSONValue* value = nullptr;
};

struct Row {
    std::optional<std::string> attributes;
    std::vector<RowCell> cells;
};

bool isXMLSpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

/// The existing rows of the sheet data text. Rows and cells that could not be put back where they stood
/// (no row number, no reference, unknown content between them) make the write refuse.
std::map<std::int64_t, Row> parseRows(std::string_view data) {
    Pattern rowPattern(R"re(<row\b([^>]*?)(?:\/>|>([\s\S]*?)<\/row>))re");
    Pattern rowNumber(R"re(\br="(\d+)")re");
    Pattern spans(R"re(\s*\bspans="[^"]*")re");
    Pattern cellPattern(R"re(<c\b[^>]*?(?:\/>|>[\s\S]*?<\/c>))re");
    Pattern cellReference(R"re(\br="([A-Z]+[0-9]+)")re");

    std::map<std::int64_t, Row> rows;
    std::size_t position = 0;
    while (auto row = rowPattern.find(data, position)) {
        if (!isXMLSpace(data.substr(position, row->start - position))) throw StepFailure(kSheetNotWritten);
        position = row->end;
        const std::string_view attributes = row->group(data, 1);
        const auto numberMatch = rowNumber.find(attributes);
        const auto number = numberMatch ? decimalInteger(numberMatch->group(attributes, 1)) : std::nullopt;
        if (!number) throw StepFailure(kUnplacedRows);
        Row& entry = rows[*number];
        entry.attributes = spans.removeAll(attributes);

        const std::string_view content = row->group(data, 2);
        std::size_t cellPosition = 0;
        while (auto cell = cellPattern.find(content, cellPosition)) {
            if (!isXMLSpace(content.substr(cellPosition, cell->start - cellPosition)))
                throw StepFailure(kSheetNotWritten);
            cellPosition = cell->end;
            const std::string_view text = content.substr(cell->start, cell->end - cell->start);
            const auto referenceMatch = cellReference.find(text);
            const auto ref = referenceMatch ? CellRef::parse(referenceMatch->group(text, 1)) : std::nullopt;
            if (!ref) throw StepFailure(kUnplacedRows);
            entry.cells.push_back({*ref, text, nullptr});
        }
        if (!isXMLSpace(content.substr(cellPosition))) throw StepFailure(kSheetNotWritten);
    }
    if (!isXMLSpace(data.substr(position))) throw StepFailure(kSheetNotWritten);
    return rows;
}

/// The new sheet data: existing rows with the cells applied, rows in ascending order, cells by column.
std::string rebuildRows(std::map<std::int64_t, Row>& rows, const Cells& cells) {
    // The cells come sorted by row: look a row up only when it changes.
    auto current = rows.end();
    for (const auto& [ref, value] : cells) {
        if (value.isNull()) continue;
        if (current == rows.end() || current->first != ref.row) current = rows.try_emplace(ref.row).first;
        current->second.cells.push_back({ref, {}, &value});
    }
    for (const auto& [ref, value] : cells) {
        if (!value.isNull()) continue;
        // Clearing a cell never creates its row.
        if (const auto found = rows.find(ref.row); found != rows.end())
            found->second.cells.push_back({ref, {}, &value});
    }

    std::size_t estimate = 0;
    for (const auto& [number, row] : rows)
        estimate += 32 + row.cells.size() * 48;
    std::string out;
    out.reserve(estimate);
    for (auto& [number, row] : rows) {
        out += "<row";
        if (row.attributes) {
            out += *row.attributes;
        } else {
            out += " r=\"";
            out += std::to_string(number);
            out += '"';
        }
        out += '>';
        std::stable_sort(row.cells.begin(), row.cells.end(), [](const RowCell& a, const RowCell& b) {
            return a.ref.column != b.ref.column ? a.ref.column < b.ref.column : a.ref.row < b.ref.row;
        });
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            const RowCell& cell = row.cells[i];
            if (i + 1 < row.cells.size() && row.cells[i + 1].ref == cell.ref) continue; // a later one wins
            if (cell.value)
                appendCellXML(out, cell.ref, *cell.value);
            else
                out += cell.existing;
        }
        out += "</row>";
    }
    return out;
}

void patchSheet(const Package& package, const std::string& member, const Cells& cells) {
    auto text = package.read(member);
    if (!text) throw StepFailure(kSheetNotWritten);

    Pattern sheetData(R"re(<sheetData>([\s\S]*)</sheetData>)re");
    Pattern dimension(R"re(<dimension ref="[^"]*"/>)re");
    const auto match = sheetData.find(*text);
    std::map<std::int64_t, Row> rows;
    if (match) rows = parseRows(match->group(*text, 1));
    const std::string rowsXML = rebuildRows(rows, cells);

    std::string result;
    if (match) {
        result.reserve(text->size() + rowsXML.size());
        result += dimension.removeAll(std::string_view(*text).substr(0, match->start));
        result += "<sheetData>";
        result += rowsXML;
        result += "</sheetData>";
        result += dimension.removeAll(std::string_view(*text).substr(match->end));
    } else if (text->find("<sheetData/>") != std::string::npos) {
        result = dimension.removeAll(
            replacingAll(*text, "<sheetData/>", "<sheetData>" + rowsXML + "</sheetData>"));
    } else {
        // Sheet data in a form this writer does not patch: saving would silently drop the cells.
        throw StepFailure(kSheetNotWritten);
    }
    text.reset();
    package.save(member, result);
}

void dropCalculationChain(const Package& package) {
    if (!package.exists("xl/calcChain.xml")) return;
    std::error_code ignored;
    fs::remove(package.pathOf("xl/calcChain.xml"), ignored);
    if (const auto types = package.read("[Content_Types].xml")) {
        Pattern override(R"re(<Override PartName="/xl/calcChain.xml"[^>]*/>)re");
        package.save("[Content_Types].xml", override.removeAll(*types));
    }
    if (const auto relationships = package.read("xl/_rels/workbook.xml.rels")) {
        Pattern relationship(R"re(<Relationship [^>]*calcChain[^>]*/>)re");
        package.save("xl/_rels/workbook.xml.rels", relationship.removeAll(*relationships));
    }
}

} // namespace

void write(const Cells& cells, std::string_view sheet, std::string_view path, std::stop_token stop) {
    const std::string target(path);
    // The package and the new archive hold the workbook's data, so both live in one folder that only
    // the user can enter; zip would otherwise create the archive readable by everyone.
    const fs::path folder = fs::path(temporaryFolder()) / ("orvo-xlsx-" + upperUUID());
    if (::mkdir(folder.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "Could not create the working folder");
    const RemovedOnExit removeFolder(folder);
    const fs::path packageFolder = folder / "package";
    if (::mkdir(packageFolder.c_str(), 0700) != 0)
        throw std::system_error(errno, std::generic_category(), "Could not create the working folder");
    const Package package(packageFolder);

    std::error_code existsError;
    const bool existing = fs::exists(target, existsError);
    if (existing) {
        unpack(target, package, stop);
    } else {
        package.save("[Content_Types].xml", contentTypesTemplate());
        package.save("_rels/.rels", packageRelationshipsTemplate());
        package.save("xl/workbook.xml", workbookTemplate());
        package.save("xl/_rels/workbook.xml.rels", workbookRelationshipsTemplate());
    }

    std::vector<Workbook::SheetEntry> sheets;
    if (existing) sheets = Workbook(target, stop).sheets();

    std::string member;
    for (const auto& entry : sheets) {
        if (entry.name == sheet) {
            member = entry.target;
            break;
        }
    }
    if (member.empty()) {
        member = addSheet(package, sheet);
    } else if (!isContainedMemberPath(member)) {
        throw StepFailure(kInvalidWorkbook);
    }

    patchSheet(package, member, cells);
    dropCalculationChain(package);

    const fs::path archive = folder / "workbook.xlsx";
    // "-1": the fastest deflate level packs a million-cell sheet three times faster than the default for
    // about 5% more bytes; the package is the same.
    const ToolRun zip = runTool(kZip, {"-q", "-1", "-X", "-r", archive.string(), "[Content_Types].xml", "."},
                                packageFolder.string(), 0, stop);
    if (zip.exitStatus != 0) throw StepFailure(kNotSaved);

    // The new bytes go to a file beside the target and are renamed over it: the same file system, the
    // target's permissions kept, and the old workbook intact until the rename.
    const auto bytes = readRegularFile(archive.string(), kMaxUnpackedBytes);
    if (!bytes || bytes->size() > kMaxUnpackedBytes) throw StepFailure(kNotSaved);
    writeFileAtomically(target, *bytes);
}

} // namespace vantrel::XLSX
