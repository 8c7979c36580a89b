// Platform/SecretStore.h: reading stored credentials from the user's keyring.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace vantrel {

/// Which stored item a name is compared with: an application password's service, a web password's
/// server, or any item's label.
enum class SecretLookup { service, server, label };

/// The answer of one look-up. `secret` holds the stored bytes as they are (not necessarily UTF-8).
struct SecretResult {
    enum class Status { found, notFound, denied };
    Status status = Status::notFound;
    std::optional<std::string> account;
    std::string secret;
    bool operator==(const SecretResult&) const = default;
};

/// The keyring; never written. Thread: any; a look-up may block while the desktop asks the user.
class SecretStore {
public:
    SecretStore() = default;
    SecretStore(const SecretStore&) = delete;
    SecretStore& operator=(const SecretStore&) = delete;
    virtual ~SecretStore() = default;

    /// The first item whose attribute of the look-up's kind equals the name exactly; `denied` when
    /// the user or the keyring refused access. A locked keyring may be unlocked through the desktop's
    /// own prompt; a stop closes that prompt and throws `Cancelled`.
    [[nodiscard]] virtual SecretResult find(SecretLookup lookup, std::string_view name,
                                            std::stop_token stop) = 0;
};

} // namespace vantrel
