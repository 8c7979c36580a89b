// Integrations/MailMessage.h: building Internet mail messages for sending and reading fetched ones.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

/// Turns mail into text and back for the mail steps, which move the bytes with curl. A namespace of
/// functions without state; nothing here touches the network, files or run variables, and nothing
/// fails: every malformed input has a defined fallback. Thread: any.
class MailMessage {
public:
    MailMessage() = delete;

    /// What the read step shows of one message.
    struct Parsed {
        /// The Subject header with encoded words decoded.
        std::string subject;
        /// The From header with encoded words decoded (display name and address as written).
        std::string from;
        /// The Date header as ISO text in UTC; nothing when absent or unreadable.
        std::optional<std::string> date;
        /// The first non-empty text/plain part that is not an attachment, decoded and trimmed.
        std::string text;
        /// The first non-empty text/html part that is not an attachment, decoded and trimmed.
        std::string html;
        bool operator==(const Parsed&) const = default;
    };

    /// One file sent with a message: its name and its bytes.
    struct Attachment {
        std::string name;
        std::string content;
    };

    /// Header name (lower-cased, as written before the first colon) → value (trimmed, folds joined).
    /// A repeated name keeps its later value.
    using Headers = std::map<std::string, std::string, std::less<>>;

    /// A message or part cut into its header map and its body (line ends normalised to LF).
    struct Split {
        Headers headers;
        std::string body;
    };

    /// Multipart parts nested deeper than this are skipped, so a hostile message cannot exhaust the
    /// stack or cost a scan of the whole body per level beyond it.
    static constexpr int kMaxPartDepth = 32;

    /// The complete message (CR LF line ends) of one UTF-8 base64 text part, and with attachments a
    /// multipart/mixed body carrying each as a base64 octet stream. From and To are written as given;
    /// the caller keeps line breaks out of them. Date is now in the machine's time zone; Message-ID
    /// and the boundary hold fresh UUIDs.
    [[nodiscard]] static std::string build(std::string_view from, const std::vector<std::string>& to,
                                           std::string_view subject, std::string_view body,
                                           const std::vector<Attachment>& attachments);

    /// The text unchanged when it is ASCII without CR or LF; else one "=?UTF-8?B?...?=" word for it all.
    [[nodiscard]] static std::string encodedHeader(std::string_view text);

    /// Base64 text cut into lines of 76 characters joined by CR LF (no break after the last).
    [[nodiscard]] static std::string wrap(std::string_view base64);

    /// The bare address: the characters between the last "<" and the last ">" when the "<" comes
    /// first, else the whole text with spaces and tabs trimmed.
    [[nodiscard]] static std::string address(std::string_view text);

    /// The first IMAP literal ("{n}" ending a line within the first 4,096 bytes, then n bytes) of a
    /// FETCH response; the input unchanged when it holds no literal marker. Nothing when the declared
    /// size is larger than the bytes that follow (a cut response is never read as a message).
    [[nodiscard]] static std::optional<std::string> literal(std::string_view response);

    /// Reads one message: bytes as UTF-8 (ill-formed ones as U+FFFD), headers, date and the first
    /// plain and HTML parts at any depth up to `kMaxPartDepth`.
    [[nodiscard]] static Parsed parse(std::string_view bytes);

    /// Cuts a message or part (CR LF normalised to LF) at its first empty line into headers and body.
    [[nodiscard]] static Split split(std::string_view text);

    /// The value of a header parameter (`boundary`, `charset`): the first "name=" found ignoring
    /// ASCII case, up to the next ";", trimmed of spaces, tabs and double quotes. Nothing without one.
    [[nodiscard]] static std::optional<std::string> parameter(std::string_view name, std::string_view value);

    /// A part's body decoded by its transfer encoding (lower case) and charset, trimmed of white space.
    /// Broken base64 gives the text's own bytes; an unknown charset or bytes invalid in it give
    /// UTF-8 with U+FFFD.
    [[nodiscard]] static std::string decode(std::string_view text, std::string_view encoding,
                                            const std::optional<std::string>& charset);

    /// Quoted-printable bytes of a text with LF line ends: soft breaks removed, "=XX" decoded, any
    /// other "=" kept.
    [[nodiscard]] static std::string quotedPrintable(std::string_view text);

    /// Header text with RFC 2047 encoded words decoded; words in an unknown charset stay as written.
    [[nodiscard]] static std::string decodeWords(std::string_view text);

    /// The bytes decoded from the charset named by its IANA name (any case); nothing when the name is
    /// unknown or the bytes are not valid in it.
    [[nodiscard]] static std::optional<std::string> decodeCharset(std::string_view bytes,
                                                                  std::string_view charset);

    /// Standard base64 (RFC 4648 alphabet with padding) of the bytes, on one line.
    [[nodiscard]] static std::string base64(std::string_view bytes);
    /// The bytes of strict standard base64 (padding required, no other character); nothing otherwise.
    [[nodiscard]] static std::optional<std::string> fromBase64(std::string_view text);
};

} // namespace vantrel
