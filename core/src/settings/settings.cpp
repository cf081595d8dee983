// The configuration folder and the two TOML settings files.
#include "settings/settings.h"
#include "settings/toml_writer.h"

#include "base/error.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"

#include <toml++/toml.h>

#include <unistd.h>

#include <cstdlib>
#include <map>

namespace agendo {
namespace fs = std::filesystem;

// A blank model counts as auto as well, and so does " AUTO ".
bool AiSettings::is_auto() const
{
    const std::string_view trimmed = text::trim(model);
    return trimmed.empty() || text::iequals_ascii(trimmed, "auto");
}

// The result is trimmed, and a text of blanks alone gives the default.
std::string AiSettings::expand_instruction_or_default() const
{
    const std::string_view trimmed = text::trim(expand_instruction);
    return std::string(trimmed.empty() ? default_expand_instruction : trimmed);
}

namespace settings {
namespace {

// Loading treats Missing and Damaged alike, as defaults. Saving tells them apart: a Damaged file
// is backed up before it is replaced.
enum class FileState { Missing, Damaged, Parsed };

// The table has content only in the Parsed state; otherwise it is empty, ready for a save to fill.
struct TomlFile {
    FileState state = FileState::Missing;
    toml::table table;
};

TomlFile read_toml(const fs::path& path)
{
    std::error_code ignored;
    // Only a definite "not found" is Missing. If the status can't be had for another reason, such
    // as a denied folder, the read below is tried and its AgendoError makes the file Damaged, so a
    // save won't take it for absent.
    if (fs::status(path, ignored).type() == fs::file_type::not_found) return {};
    try {
        return {FileState::Parsed, toml::parse(util::read(path))};
    } catch (const AgendoError&) {
    } catch (const toml::parse_error&) {
    }
    return {FileState::Damaged, {}};
}

// A save replaces the whole file: keep what it can't read for the user to recover.
void keep_backup(const fs::path& path)
{
    // A hard link shares its bytes with the original, so the backup relies on write_atomic putting
    // a new file in place, not writing into the old one.
    const fs::path backup = util::unique_path(path.parent_path(), path.filename().native() + ".bak");
    // A second name needs no read permission and keeps the bytes exactly.
    if (::link(path.c_str(), backup.c_str()) == 0) return;
    std::error_code error;
    fs::copy_file(path, backup, error);
    // Thrown before the caller writes, so a file that can't be backed up isn't replaced.
    if (error) throw AgendoError::io(backup, error);
}

// The TOML writer turns stray bytes into other characters; refuse instead.
void require_utf8(std::string_view text)
{
    if (!utf8::is_valid(text)) throw AgendoError::invalid("Settings can only hold valid UTF-8 text.");
}

void write_toml(const fs::path& path, const toml::table& table)
{
    util::write_atomic(path, toml_document(table));
}

// Sets `out` from `key` when present; false when it holds another type.
// An integer counts as a number.
template <typename T>
bool take(const toml::table& table, std::string_view key, T& out)
{
    const toml::node* node = table.get(key);
    // An absent key is a success that leaves `out` alone, so the caller's default stands.
    if (!node) return true;
    const bool typed = std::is_same_v<T, double> ? node->is_number() : node->is<T>();
    if (!typed) return false;
    out = *node->value<T>();
    return true;
}

using RepoPrefsFile = std::map<std::string, RepoPrefs, std::less<>>;

struct ReposFile {
    FileState state = FileState::Missing;
    RepoPrefsFile repos;
};

ReposFile read_repos()
{
    TomlFile file = read_toml(prefs_path());
    // The state is handed on because save_repo_prefs needs to know whether to make a backup.
    if (file.state != FileState::Parsed) return {file.state, {}};
    const toml::node* repos = file.table.get("repos");
    if (!repos) return {FileState::Parsed, {}};
    // Saving would drop whatever stands there instead of the table.
    if (!repos->is_table()) return {FileState::Damaged, {}};
    ReposFile result{FileState::Parsed, {}};
    for (const auto& [root, value] : *repos->as_table()) {
        const toml::table* entry = value.as_table();
        if (!entry) continue;
        RepoPrefs prefs;
        // A value of another type reads as absent.
        if (!take(*entry, "filter", prefs.filter)) prefs.filter.clear();
        if (!take(*entry, "split_fraction", prefs.split_fraction)) prefs.split_fraction = 0.0;
        result.repos.emplace(root.str(), std::move(prefs));
    }
    return result;
}

}  // namespace

// Only works out the path and creates nothing. The environment is read on each call, so a variable
// set later, as the self-test does, takes effect at once.
fs::path config_dir()
{
    constexpr std::string_view folder = "agendo-scoutry";
    // The override is the folder itself, while the other sources get the "agendo-scoutry" name
    // added.
    if (const char* dir = std::getenv("AGENDO_SCOUTRY_CONFIG_DIR"); dir && *dir && utf8::is_valid(dir)) return dir;
    // A relative XDG_CONFIG_HOME is invalid by the XDG base-directory rules.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') return fs::path(xdg) / folder;
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config" / folder;
    std::error_code error;
    fs::path temporary = fs::temp_directory_path(error);
    return (error ? fs::path("/tmp") : temporary) / folder;
}

fs::path config_path()
{
    return config_dir() / "config.toml";
}

fs::path prefs_path()
{
    return config_dir() / "repos.toml";
}

AiSettings load_ai_settings()
{
    const TomlFile file = read_toml(config_path());
    AiSettings ai;
    if (file.state != FileState::Parsed) return ai;
    const toml::table& t = file.table;
    // The chain stops at the first value of a wrong type, when earlier fields may already be set.
    // The whole result is then dropped for defaults: a good model beside web_access = "yes" isn't
    // used either. Repo preferences differ, falling back value by value.
    const bool typed = take(t, "model", ai.model) && take(t, "web_access", ai.web_access) &&
                       take(t, "blend_input_weight", ai.blend_input_weight) &&
                       take(t, "blend_output_weight", ai.blend_output_weight) &&
                       take(t, "expand_instruction", ai.expand_instruction);
    return typed ? ai : AiSettings{};
}

void save_ai_settings(const AiSettings& ai)
{
    // Checked before anything is touched, so refused text leaves neither a backup nor a changed
    // file.
    require_utf8(ai.model);
    require_utf8(ai.expand_instruction);
    const fs::path path = config_path();
    // Starts from the table on disk, so keys that AiSettings doesn't have survive the save.
    TomlFile file = read_toml(path);
    if (file.state == FileState::Damaged) keep_backup(path);
    toml::table& t = file.table;
    t.insert_or_assign("model", ai.model);
    t.insert_or_assign("web_access", ai.web_access);
    t.insert_or_assign("blend_input_weight", ai.blend_input_weight);
    t.insert_or_assign("blend_output_weight", ai.blend_output_weight);
    t.insert_or_assign("expand_instruction", ai.expand_instruction);
    write_toml(path, t);
}

RepoPrefs load_repo_prefs(std::string_view root)
{
    const ReposFile file = read_repos();
    // The map's std::less<> lets it search by string_view without building a string.
    const auto found = file.repos.find(root);
    return found == file.repos.end() ? RepoPrefs{} : found->second;
}

void save_repo_prefs(std::string_view root, const RepoPrefs& prefs)
{
    require_utf8(root);
    require_utf8(prefs.filter);
    // The file is rebuilt from what read_repos returns, so the other repos have to be loaded to
    // keep their filter and split fraction.
    ReposFile file = read_repos();
    if (file.state == FileState::Damaged) keep_backup(prefs_path());
    file.repos.insert_or_assign(std::string(root), prefs);

    toml::table repos;
    for (const auto& [repo_root, repo_prefs] : file.repos)
        repos.insert(repo_root, toml::table{{"filter", repo_prefs.filter}, {"split_fraction", repo_prefs.split_fraction}});
    write_toml(prefs_path(), toml::table{{"repos", std::move(repos)}});
}

ItemFilter repo_filter(std::string_view root)
{
    // A stored text that parse_item_filter gives no value for counts as All.
    return parse_item_filter(load_repo_prefs(root).filter).value_or(ItemFilter::All);
}

void set_repo_filter(std::string_view root, ItemFilter filter)
{
    // Loaded first because a save replaces the repo's whole entry; the split fraction would be
    // lost otherwise.
    RepoPrefs prefs = load_repo_prefs(root);
    prefs.filter = std::string(to_text(filter));
    save_repo_prefs(root, prefs);
}

}  // namespace settings
}  // namespace agendo
