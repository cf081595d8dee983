// The API key's item in the desktop keyring, reached over the Secret Service
// D-Bus interface: service "Agendo Scoutry", account "openrouter-api-key".
// Calls may block (D-Bus, an unlock prompt): keep them off the UI thread.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace agendo::key_store {

// The keyring's own error text.
class KeyringError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for the values of AGENDO_SCOUTRY_KEYRING that turn the keyring off:
// exactly "0", "false" or "off" (case matters; unset is none).
bool turned_off(const char* value);

class KeyringEntry {
public:
    // None when the keyring is turned off or there is no session bus to reach it.
    static std::optional<KeyringEntry> open();

    // The stored password; none when there is none. Throws KeyringError when
    // the keyring can't answer (locked, no Secret Service on the bus).
    std::optional<std::string> password() const;
    // Creates the item or replaces its password. Throws KeyringError.
    void set_password(const std::string& password) const;
    // Removes every item under the two attributes; none is no error. Throws KeyringError.
    void delete_password() const;

private:
    KeyringEntry() = default;
    static void store(const std::string& password);
};

}  // namespace agendo::key_store
