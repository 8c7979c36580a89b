// App/RunRecord.h: one entry of the run history and its JSON form.
#pragma once

#include "VantrelCore/Document/JSONValue.h"
#include "VantrelCore/Support/FileDescriptor.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

/// The copy of a workflow document that a run record keeps, held as the standard Base64 text the
/// history file stores it in. The history holds up to 50 whole workflows and only a repeat needs one
/// decoded, so loading and rewriting the file pass the text through as it is; the bytes are decoded
/// on demand. A copy read from the history file stays in the file's text, in the file's form (every
/// "/" written "\/"), so loading copies none of it and rewriting copies it out as it stands.
/// A large copy read from the history file is not even held in memory: it stays in the file, which is
/// kept open, and is read from there when its text or bytes are asked for, checked against a hash of
/// the text the loading read there.
/// A plain value whose copies share the text (it never changes), so handing the whole history to the
/// writer copies no workflow; two copies are equal when their bytes are.
class WorkflowCopy {
public:
    /// The empty document.
    WorkflowCopy() = default;
    /// A copy of these document bytes.
    WorkflowCopy(std::string_view bytes);
    WorkflowCopy(const std::string& bytes)
        : WorkflowCopy(std::string_view(bytes)) {}
    WorkflowCopy(const char* bytes)
        : WorkflowCopy(std::string_view(bytes)) {}

    /// Takes standard Base64 text with padding and nothing else (no white space, no other alphabet).
    /// Unused low bits of the last group are cleared, as the bytes they stand for do not hold them.
    /// Nothing for any other text.
    [[nodiscard]] static std::optional<WorkflowCopy> fromBase64(std::string text);
    /// As above for a JSON string value, whose text is taken over without copying; nothing for any
    /// other value.
    [[nodiscard]] static std::optional<WorkflowCopy> fromBase64(JSONValue&& text);
    /// As `fromBase64` for the content of a JSON string literal that writes every "/" as "\/" and has
    /// no other escape, kept where it lies in `owner`'s text. Nothing for any other content, and for a
    /// last group with unused bits set (which `fromBase64` clears in a copy of its own).
    [[nodiscard]] static std::optional<WorkflowCopy>
    fromEscapedBase64(std::shared_ptr<const std::string> owner, std::string_view escaped);
    /// The Base64 length of the content of a string literal as `fromEscapedBase64` takes it (every "/"
    /// written "\/", no other escape, the unused bits of the last group clear); nothing for any other.
    [[nodiscard]] static std::optional<std::size_t> escapedBase64Length(std::string_view escaped);
    /// As `fromEscapedBase64` for content read from an open file at `offset`, which the copy leaves
    /// there: only where it lies is kept, with a hash of `escaped`. It is read again at each use, and
    /// must hash as `escaped` did, since the file could have been changed in place meanwhile: a copy
    /// is what was read, or unreadable.
    [[nodiscard]] static std::optional<WorkflowCopy> inFile(std::shared_ptr<const FileDescriptor> file,
                                                            std::uint64_t offset, std::string_view escaped);
    /// The document bytes, decoded afresh at each call. A copy left in a file that no longer holds it
    /// (changed in place, or unreadable) throws std::runtime_error, as do `base64`, `escapedText` and
    /// `appendEscaped`.
    [[nodiscard]] std::string bytes() const;
    /// The bytes in standard Base64 with padding.
    [[nodiscard]] std::string base64() const;
    /// Appends the Base64 text with every "/" written "\/", as inside the history file's strings; on a
    /// failure nothing is appended.
    void appendEscaped(std::string& out) const;
    /// The text `appendEscaped` appends: the copy's own when it holds that form, else made in `scratch`.
    [[nodiscard]] std::string_view escapedText(std::string& scratch) const;
    /// About how many characters `appendEscaped` appends.
    [[nodiscard]] std::size_t escapedSizeEstimate() const {
        if (m_file) return m_length;
        return m_escaped ? m_text.size() : m_text.size() * 65 / 64;
    }
    /// How many bytes `bytes()` gives.
    [[nodiscard]] std::size_t size() const;
    /// Whether the text is still where the copy keeps it: always in memory; for a copy left in its
    /// file, whether the file still holds it unchanged.
    [[nodiscard]] bool readable() const;

    friend bool operator==(const WorkflowCopy& a, const WorkflowCopy& b) {
        if (a.m_file || b.m_file) {
            if (a.m_file == b.m_file && a.m_offset == b.m_offset && a.m_length == b.m_length) return true;
        } else if (a.m_text.data() == b.m_text.data() && a.m_text.size() == b.m_text.size()) {
            return true;
        }
        return a.base64() == b.base64();
    }

private:
    /// Reads the escaped text of a copy left in its file into `text` (`m_length` characters) and checks
    /// it against `m_hash`; throws std::runtime_error when the file no longer holds it.
    void readFromFile(std::span<char> text) const;

    // Well-formed Base64 with the unused bits of the last group clear, plain or (`m_escaped`) with every
    // "/" written "\/". It lies in text `m_owner` holds (a string this copy made or took over, or the
    // history file's whole text), shared by the copies of the record: it is never changed.
    std::shared_ptr<const void> m_owner;
    std::string_view m_text;
    bool m_escaped = false;
    // A copy left in its file (always in the escaped form): where it lies there, the hash of the text
    // read there when it was loaded, and how many bytes it decodes to. Sixty-four bits tell a
    // change from the text, which is all they guard against: whoever may write the file may write any
    // history in it, which is then read as such.
    std::shared_ptr<const FileDescriptor> m_file;
    std::uint64_t m_offset = 0;
    std::size_t m_length = 0;
    std::size_t m_hash = 0;
    std::size_t m_size = 0;
};

/// One finished run: what ran, when, how it ended, how long it took, and the workflow document exactly
/// as it was run, so the run can be repeated after the project changed or was deleted. A plain value.
struct RunRecord {
    /// A canonical UUID (8-4-4-4-12 hexadecimal digits, upper case); a new one by default.
    std::string id = newID();
    /// The name of the workflow that ran.
    std::string name;
    std::chrono::system_clock::time_point startedAt;
    /// "Completed", "Failed" or "Stopped".
    std::string status;
    /// Run time in milliseconds.
    std::int64_t durationMs = 0;
    /// The workflow file's bytes as encoded when the run started.
    WorkflowCopy workflow;

    friend bool operator==(const RunRecord&, const RunRecord&) = default;

    /// A new random id in the record's form.
    [[nodiscard]] static std::string newID();

    /// Reads one record object of the history file: all six keys are required ("id" a UUID in either
    /// letter case, kept in upper case; "startedAt" as `parseInternetDateTime` reads it; "durationMs" a
    /// whole number; "workflow" standard Base64); other keys are ignored. Nothing when anything is
    /// missing or malformed.
    [[nodiscard]] static std::optional<RunRecord> fromJSON(const JSONValue& value);
    /// As above, taking the workflow copy's text out of the value instead of copying it.
    [[nodiscard]] static std::optional<RunRecord> fromJSON(JSONValue&& value);
    /// Appends the record as a compact JSON object with the keys in field order, "startedAt" in whole
    /// seconds of UTC with "Z", "workflow" in Base64, and every "/" inside a string written "\/".
    void appendJSON(std::string& out) const;
    /// Appends what `appendJSON` appends before the workflow copy's text (the opening quote included);
    /// a closing quote and brace follow that text.
    void appendJSONBeforeWorkflow(std::string& out) const;
};

/// Reads an ISO 8601 internet date and time: "YYYY-MM-DDTHH:MM:SS", optionally a fraction of a second
/// (one or more digits after "."), then "Z" or a numeric offset ("+HH:MM", "+HHMM" or "+HH"), which is
/// taken away to give the time in UTC. "T" and "Z" may be lower case. Nothing for any other text or
/// for a date or time that does not exist (30 February, hour 24).
[[nodiscard]] std::optional<std::chrono::system_clock::time_point>
parseInternetDateTime(std::string_view text);
/// The time in UTC, whole seconds (the fraction dropped toward the past), as "YYYY-MM-DDTHH:MM:SSZ".
[[nodiscard]] std::string internetDateTimeText(std::chrono::system_clock::time_point time);

} // namespace vantrel
