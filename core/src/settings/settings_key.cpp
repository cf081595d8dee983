// The API key: the keyring first, then the OPENROUTER_API_KEY environment variable.
#include "base/error.h"
#include "settings/key_store.h"
#include "settings/settings.h"
#include "base/text.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <cstdlib>

namespace agendo::settings {
namespace {

constexpr const char* key_variable = "OPENROUTER_API_KEY";

// U+0000–U+001F, U+007F and U+0080–U+009F (encoded C2 80 to C2 9F): a line
// break in a key would split the HTTP header that carries it.
bool has_control_characters(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

// The key as it is used: trimmed, valid UTF-8, not empty, no control characters.
std::optional<std::string> usable(std::string_view raw)
{
    if (!utf8::is_valid(raw)) return std::nullopt;
    const std::string_view key = text::trim(raw);
    if (key.empty() || has_control_characters(key)) return std::nullopt;
    return std::string(key);
}

// The last four Unicode scalar values of valid UTF-8 text, or all of a shorter one.
std::string last_four(std::string_view key)
{
    std::size_t start = key.size();
    for (int count = 0; count < 4 && start > 0;) {
        --start;
        if ((static_cast<unsigned char>(key[start]) & 0xC0) != 0x80) ++count;
    }
    return std::string(key.substr(start));
}

struct KeyLookup {
    std::optional<std::pair<std::string, KeySource>> key;
    // Set when the keyring failed, as opposed to holding no key.
    std::optional<std::string> keyring_error;
};

KeyLookup look_up_key()
{
    KeyLookup found;
    if (const auto entry = key_store::KeyringEntry::open()) {
        try {
            if (const auto stored = entry->password()) {
                if (auto key = usable(*stored)) {
                    found.key = std::pair{std::move(*key), KeySource::SecretStore};
                    return found;
                }
            }
        } catch (const key_store::KeyringError& error) {
            found.keyring_error = error.what();
        }
    }
    if (const char* value = std::getenv(key_variable)) {
        if (auto key = usable(value)) found.key = std::pair{std::move(*key), KeySource::Environment};
    }
    return found;
}

}  // namespace

std::optional<std::pair<std::string, KeySource>> api_key()
{
    return look_up_key().key;
}

void save_api_key(std::string_view key)
{
    const std::string_view trimmed = text::trim(key);
    if (trimmed.empty()) throw AgendoError::invalid("Paste an OpenRouter API key first.");
    if (!utf8::is_valid(trimmed) || has_control_characters(trimmed))
        throw AgendoError::invalid("Paste the key alone: it can't contain line breaks or control characters.");
    const auto entry = key_store::KeyringEntry::open();
    if (!entry)
        throw AgendoError::invalid(
            fmt::format("No secret store is available. Set the {} environment variable instead.", key_variable));
    try {
        entry->set_password(std::string(trimmed));
    } catch (const key_store::KeyringError& error) {
        throw AgendoError::invalid(
            fmt::format("Couldn't save the key in {}: {}. Set {} instead.", "the keyring", error.what(), key_variable));
    }
}

void delete_api_key()
{
    const auto entry = key_store::KeyringEntry::open();
    if (!entry) return;
    try {
        entry->delete_password();
    } catch (const key_store::KeyringError& error) {
        throw AgendoError::invalid(fmt::format("Couldn't remove the key: {}", error.what()));
    }
}

KeyStatus api_key_status()
{
    const KeyLookup found = look_up_key();
    // "No key" would send the user to paste a key that may well be stored.
    if (!found.key && found.keyring_error) {
        return {false, "", KeySource::None, fmt::format("Couldn't read the keyring: {}", *found.keyring_error)};
    }
    if (!found.key) return {false, "", KeySource::None, "No key"};
    const auto& [key, source] = *found.key;
    const std::string description = source == KeySource::SecretStore
                                        ? "Stored in the keyring"
                                        : fmt::format("Read from the {} environment variable", key_variable);
    return {true, last_four(key), source, description};
}

}  // namespace agendo::settings
