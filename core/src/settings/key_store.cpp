#include "settings/key_store.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace agendo::key_store {
namespace {

constexpr const char* service = "Agendo Scoutry";
constexpr const char* account = "openrouter-api-key";
constexpr const char* label = "Agendo Scoutry OpenRouter API key";

// Matches on the two attributes alone, so an item another tool stored with
// the same service and account is found too.
const SecretSchema* schema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.norvane.AgendoScoutry";
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Without a session bus, GLib would try to launch one: the keyring is unreachable.
bool session_bus_known()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored);
}

}  // namespace

bool turned_off(const char* value)
{
    return value && (std::strcmp(value, "0") == 0 || std::strcmp(value, "false") == 0 || std::strcmp(value, "off") == 0);
}

std::optional<KeyringEntry> KeyringEntry::open()
{
    if (turned_off(std::getenv("AGENDO_SCOUTRY_KEYRING")) || !session_bus_known()) return std::nullopt;
    return KeyringEntry();
}

std::optional<std::string> KeyringEntry::password() const
{
    GError* raw_error = nullptr;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &raw_error, "service", service, "account", account,
                                               nullptr);
    ErrorPtr error(raw_error);
    if (error) throw KeyringError(error->message);
    if (!found) return std::nullopt;
    std::string password(found);
    secret_password_free(found);
    return password;
}

void KeyringEntry::set_password(const std::string& password) const
{
    // With two items under these attributes (another tool's beside ours) a
    // lookup returns either: keep exactly one. Should the store fail, the
    // previous key goes back. A keyring that can't be read may still take a
    // new key (a store can prompt to unlock it), so a failed read keeps none.
    std::optional<std::string> previous;
    try {
        previous = this->password();
    } catch (const KeyringError&) {
    }
    delete_password();
    try {
        store(password);
    } catch (const KeyringError&) {
        if (previous) {
            try {
                store(*previous);
            } catch (const KeyringError&) {
                // The first failure is the one to report.
            }
        }
        throw;
    }
}

void KeyringEntry::delete_password() const
{
    GError* raw_error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &raw_error, "service", service, "account", account, nullptr);
    ErrorPtr error(raw_error);
    if (error) throw KeyringError(error->message);
}

void KeyringEntry::store(const std::string& password)
{
    GError* raw_error = nullptr;
    const gboolean stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label, password.c_str(),
                                                       nullptr, &raw_error, "service", service, "account", account,
                                                       nullptr);
    ErrorPtr error(raw_error);
    if (error) throw KeyringError(error->message);
    if (!stored) throw KeyringError("the keyring didn't store the key");
}

}  // namespace agendo::key_store
