// The secret store over the desktop's Secret Service (libsecret). Every call is
// synchronous and answers Unavailable rather than ask the user anything: a
// locked collection or item is never unlocked, since unlocking opens a prompt.

#include "platform/secret_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace zqc::platform {

namespace {

const SecretSchema kPasswordSchema = {
    "org.zorqa.zqc.Password",
    SECRET_SCHEMA_NONE,
    {
        {"path", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

constexpr const char* kPathAttribute = "path";

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
struct PasswordFree {
    void operator()(gchar* password) const { secret_password_free(password); }
};

// Collects a GError so that it is freed on every path.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ErrorSlot(const ErrorSlot&) = delete;
    ErrorSlot& operator=(const ErrorSlot&) = delete;
    ~ErrorSlot() {
        if (raw_ != nullptr) g_error_free(raw_);
    }

    GError** Out() { return &raw_; }
    bool Failed() const { return raw_ != nullptr; }

private:
    GError* raw_ = nullptr;
};

// libsecret sends attributes and secrets as D-Bus strings, which must be UTF-8
// without NUL bytes; anything else would trip a GLib assertion, not an error.
bool IsSendable(const std::string& text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != FALSE;
}

std::unique_ptr<SecretService, ObjectUnref> ConnectService() {
    ErrorSlot error;
    std::unique_ptr<SecretService, ObjectUnref> service(
        secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, error.Out()));
    if (error.Failed() || !service) return nullptr;
    // GLib's shared bus connection ends the process when the bus goes away; a
    // vanished desktop session must only make the store unavailable.
    g_dbus_connection_set_exit_on_close(g_dbus_proxy_get_connection(G_DBUS_PROXY(service.get())), FALSE);
    return service;
}

enum class EntryState { Failed, Absent, Unlocked, LockedOnly };

// Whether the entry exists and can be reached without unlocking anything.
EntryState FindEntry(SecretService* service, const std::string& entry) {
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>(kPathAttribute), const_cast<char*>(entry.c_str()));
    ErrorSlot error;
    std::unique_ptr<GList, ItemListFree> items(secret_service_search_sync(
        service, &kPasswordSchema, attributes, SECRET_SEARCH_ALL, nullptr, error.Out()));
    g_hash_table_unref(attributes);
    if (error.Failed()) return EntryState::Failed;
    if (!items) return EntryState::Absent;
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        if (!secret_item_get_locked(SECRET_ITEM(node->data))) return EntryState::Unlocked;
    }
    return EntryState::LockedOnly;
}

bool DefaultCollectionIsOpen(SecretService* service) {
    ErrorSlot error;
    std::unique_ptr<SecretCollection, ObjectUnref> collection(secret_collection_for_alias_sync(
        service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, error.Out()));
    // A missing default collection would be created with a password prompt.
    if (error.Failed() || !collection) return false;
    return !secret_collection_get_locked(collection.get());
}

}  // namespace

SecretLookup LoadSecret(const std::string& entry) {
    SecretLookup result;
    if (!IsSendable(entry)) return result;
    auto service = ConnectService();
    if (!service) return result;

    switch (FindEntry(service.get(), entry)) {
        case EntryState::Failed:
        case EntryState::LockedOnly:
            return result;
        case EntryState::Absent:
            result.status = SecretStoreStatus::Ok;
            return result;
        case EntryState::Unlocked:
            break;
    }
    // An unlocked match exists, so the lookup reads it and has nothing to unlock.
    ErrorSlot error;
    std::unique_ptr<gchar, PasswordFree> password(
        secret_password_lookup_sync(&kPasswordSchema, nullptr, error.Out(), kPathAttribute, entry.c_str(),
                                    nullptr));
    if (error.Failed()) return result;
    result.status = SecretStoreStatus::Ok;
    if (password) result.secret = std::string(password.get());
    return result;
}

SecretStoreStatus SaveSecret(const std::string& entry, const std::string& secret) {
    if (!IsSendable(entry) || !IsSendable(secret)) return SecretStoreStatus::Unavailable;
    auto service = ConnectService();
    if (!service) return SecretStoreStatus::Unavailable;

    ErrorSlot error;
    if (secret.empty()) {
        const EntryState state = FindEntry(service.get(), entry);
        if (state == EntryState::Absent) return SecretStoreStatus::Ok;
        // Locked copies would survive the clear and come back on the next load.
        if (state != EntryState::Unlocked) return SecretStoreStatus::Unavailable;
        secret_password_clear_sync(&kPasswordSchema, nullptr, error.Out(), kPathAttribute, entry.c_str(),
                                   nullptr);
        if (error.Failed()) return SecretStoreStatus::Unavailable;
        return FindEntry(service.get(), entry) == EntryState::Absent ? SecretStoreStatus::Ok
                                                                     : SecretStoreStatus::Unavailable;
    }

    if (!DefaultCollectionIsOpen(service.get())) return SecretStoreStatus::Unavailable;
    const std::string label = "Zorqa Contribution password for " + entry;
    const gboolean stored =
        secret_password_store_sync(&kPasswordSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(),
                                   nullptr, error.Out(), kPathAttribute, entry.c_str(), nullptr);
    if (error.Failed() || !stored) return SecretStoreStatus::Unavailable;
    return SecretStoreStatus::Ok;
}

}  // namespace zqc::platform
