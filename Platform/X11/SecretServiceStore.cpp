// Platform/X11/SecretServiceStore.cpp: Secret Service searches by attribute or label with libsecret.
#include "Platform/X11/SecretServiceStore.h"

#include "Platform/X11/GObjectPtr.h"
#include "Platform/X11/StopCancellable.h"
#include "VantrelCore/Support/Cancellation.h"

#include <libsecret/secret.h>

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

namespace {

struct HashTableDeleter {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// Matches items of every schema: only the attributes given are compared.
[[nodiscard]] const SecretSchema* anySchema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.freedesktop.Secret.Generic";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return &schema;
}

[[nodiscard]] std::optional<std::string> accountOf(SecretItem* item) {
    std::unique_ptr<GHashTable, HashTableDeleter> attributes(secret_item_get_attributes(item));
    if (!attributes) return std::nullopt;
    for (const char* key : {"account", "user", "username"}) {
        if (const auto* value = static_cast<const char*>(g_hash_table_lookup(attributes.get(), key)))
            return std::string(value);
    }
    return std::nullopt;
}

// The items whose label is the text, every collection unlocked first (the desktop may ask the user);
// nothing when an unlock was refused. A label is no attribute, so the items are listed and compared.
[[nodiscard]] std::optional<std::unique_ptr<GList, ListDeleter>>
itemsByLabel(SecretService* service, const std::string& text, GCancellable* cancellable) {
    std::unique_ptr<GList, ListDeleter> matches;
    if (!secret_service_load_collections_sync(service, cancellable, nullptr)) return matches;
    std::unique_ptr<GList, ListDeleter> collections(secret_service_get_collections(service));
    for (GList* each = collections.get(); each != nullptr; each = each->next) {
        auto* collection = static_cast<SecretCollection*>(each->data);
        if (secret_collection_get_locked(collection)) {
            GList one{collection, nullptr, nullptr};
            if (secret_service_unlock_sync(service, &one, cancellable, nullptr, nullptr) < 1)
                return std::nullopt;
        }
        if (!secret_collection_load_items_sync(collection, cancellable, nullptr)) continue;
        std::unique_ptr<GList, ListDeleter> items(secret_collection_get_items(collection));
        for (GList* item = items.get(); item != nullptr; item = item->next) {
            std::unique_ptr<gchar, decltype(&g_free)> label(
                secret_item_get_label(static_cast<SecretItem*>(item->data)), &g_free);
            if (label && text == label.get())
                matches.reset(g_list_append(matches.release(), g_object_ref(item->data)));
        }
    }
    return matches;
}

} // namespace

SecretResult SecretServiceStore::find(SecretLookup lookup, std::string_view name, std::stop_token stop) {
    throwIfStopped(stop);
    const StopCancellable cancellable(stop);
    GError* rawError = nullptr;
    GObjectPtr<SecretService> service(
        secret_service_get_sync(SECRET_SERVICE_NONE, cancellable.get(), &rawError));
    OwnedError error(rawError);
    throwIfStopped(stop);
    if (!service) return {SecretResult::Status::notFound, std::nullopt, {}};

    const std::string text(name);
    std::unique_ptr<GList, ListDeleter> items;
    if (lookup == SecretLookup::label) {
        auto found = itemsByLabel(service.get(), text, cancellable.get());
        throwIfStopped(stop);
        if (!found) return {SecretResult::Status::denied, std::nullopt, {}};
        items = std::move(*found);
    } else {
        std::unique_ptr<GHashTable, HashTableDeleter> attributes(g_hash_table_new(g_str_hash, g_str_equal));
        g_hash_table_insert(attributes.get(),
                            const_cast<char*>(lookup == SecretLookup::service ? "service" : "server"),
                            const_cast<char*>(text.c_str()));
        const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK);
        rawError = nullptr;
        items.reset(secret_service_search_sync(service.get(), anySchema(), attributes.get(), flags,
                                               cancellable.get(), &rawError));
        error.reset(rawError);
        throwIfStopped(stop);
        if (error) return {SecretResult::Status::notFound, std::nullopt, {}};
    }

    for (GList* each = items.get(); each != nullptr; each = each->next) {
        auto* item = static_cast<SecretItem*>(each->data);
        // Unlocking was asked for with the search; an item still locked was refused by the user.
        if (secret_item_get_locked(item)) return {SecretResult::Status::denied, std::nullopt, {}};
        rawError = nullptr;
        if (!secret_item_load_secret_sync(item, cancellable.get(), &rawError)) {
            error.reset(rawError);
            throwIfStopped(stop);
            return {SecretResult::Status::denied, std::nullopt, {}};
        }
        std::unique_ptr<SecretValue, ValueDeleter> value(secret_item_get_secret(item));
        if (!value) continue;
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return {SecretResult::Status::found, accountOf(item), std::string(bytes, length)};
    }
    return {SecretResult::Status::notFound, std::nullopt, {}};
}

} // namespace vantrel
