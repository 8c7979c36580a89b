// Platform/X11/SecretServiceStore.h: stored credentials from the session's Secret Service (the keyring).
#pragma once

#include "Platform/SecretStore.h"

namespace vantrel {

/// Looks items up on the session bus's Secret Service through libsecret; never writes. The name is
/// compared with the item's `service` attribute, its `server` attribute or its label; the account is
/// the item's `account`, else `user`, else `username` attribute. A locked collection is unlocked
/// through the desktop's own prompt; an unlock that is refused or dismissed answers `denied`.
/// Thread: any (each look-up uses the shared service connection that libsecret keeps).
class SecretServiceStore final : public SecretStore {
public:
    SecretResult find(SecretLookup lookup, std::string_view name, std::stop_token stop) override;
};

} // namespace vantrel
