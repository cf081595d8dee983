// Per-user settings kept outside any repo: the AI settings in `config.toml`,
// per-repo preferences in `repos.toml` (both in the configuration folder), and
// the OpenRouter API key in the desktop keyring or the environment.
//
// Every call reads the disk or the keyring anew; nothing is cached. Files are
// replaced atomically. A file that exists but can't be read or parsed is kept
// as `<name>.bak` (a free name: a backup is never overwritten) before a save
// replaces it. The keyring calls may block (an unlock prompt, D-Bus): keep
// them off the UI thread.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace agendo {

// Field order is the wire order of the call interface.
struct AiSettings {
    static constexpr std::string_view default_expand_instruction =
        "Expand this spec. Ask any questions in an interactive manner to clarify.";

    std::string model = "auto";  // "auto" or an OpenRouter model id
    bool web_access = true;
    double blend_input_weight = 3.0;
    double blend_output_weight = 1.0;
    std::string expand_instruction = std::string(default_expand_instruction);  // empty: the default

    // `model` trimmed is empty or "auto" in any ASCII case.
    bool is_auto() const;
    // `expand_instruction` trimmed, or the default when that is empty.
    std::string expand_instruction_or_default() const;

    bool operator==(const AiSettings&) const = default;
};

struct RepoPrefs {
    std::string filter;           // "all", "open", "done"; other text is kept as it is
    double split_fraction = 0.0;  // editor/preview divider, 0 to 1; 0 is the default position

    bool operator==(const RepoPrefs&) const = default;
};

enum class KeySource { SecretStore, Environment, None };

struct KeyStatus {
    bool present = false;
    std::string last4;  // last four characters of the key (all of a shorter one); empty without a key
    KeySource source = KeySource::None;
    std::string description;

    bool operator==(const KeyStatus&) const = default;
};

namespace settings {

// AGENDO_SCOUTRY_CONFIG_DIR when set, valid UTF-8 and not empty; else
// ${XDG_CONFIG_HOME:-$HOME/.config}/agendo-scoutry; else agendo-scoutry in the
// temporary folder. Not created here: the first save creates it.
std::filesystem::path config_dir();
std::filesystem::path config_path();  // config.toml
std::filesystem::path prefs_path();   // repos.toml

// Defaults for a missing, unreadable or damaged file, and for all five fields
// when any key has the wrong type.
AiSettings load_ai_settings();
// Rewrites the five AI keys and keeps every other key and table of the file.
void save_ai_settings(const AiSettings& ai);

// The entry whose key is `root` byte for byte, else the defaults.
RepoPrefs load_repo_prefs(std::string_view root);
void save_repo_prefs(std::string_view root, const RepoPrefs& prefs);
// An unrecognised or empty filter gives All.
ItemFilter repo_filter(std::string_view root);
// Keeps the repo's split fraction.
void set_repo_filter(std::string_view root, ItemFilter filter);

// The key trimmed, from the keyring, else from OPENROUTER_API_KEY; a key
// holding control characters is passed over (it would end up in an HTTP header).
std::optional<std::pair<std::string, KeySource>> api_key();
// Stores `key` trimmed in the keyring. Throws Invalid when it is empty, holds
// control characters, or no keyring is available or it refuses.
void save_api_key(std::string_view key);
// Removes the stored key; nothing to remove is no error. Never touches the environment.
void delete_api_key();
// Where the key comes from, never the key. Never fails: a keyring that can't
// be read is passed over for the environment, and without a key there the
// description says "Couldn't read the keyring: {}" instead of "No key".
KeyStatus api_key_status();

}  // namespace settings
}  // namespace agendo
