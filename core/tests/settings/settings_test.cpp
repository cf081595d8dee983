/*
 * Saves settings, repo preferences and API keys, and reads them back through the public functions.
 * The fixture points the configuration folder at a temporary one through the environment, so tests
 * can put damaged or hand-written files there, call a save, and look at both the loaded values and
 * the raw text. Variables changed inside a test are scoped and nest over those of the fixture. The
 * environment belongs to the whole process, so these tests can't run on parallel threads of it.
 */
#include "fixtures.h"
#include "settings/key_store.h"
#include "settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <map>
#include <random>

using namespace agendo;
using test::ScopedEnv;
namespace fs = std::filesystem;

namespace {

// A private configuration folder, the keyring off and no key in the environment.
class SettingsTest : public testing::Test {
protected:
    // The raw text, for checks on key order and backups that the loaders don't show.
    std::string config_file(const char* name) const { return test::slurp(config.path() / name); }

    // Has to be declared before config_dir, whose initializer uses its path. Members are destroyed
    // in reverse, so the variable is put back before the folder goes.
    test::TempFolder config;
    ScopedEnv config_dir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    ScopedEnv key{"OPENROUTER_API_KEY", std::nullopt};
};

AiSettings custom_ai()
{
    AiSettings ai;
    ai.model = "anthropic/claude-3.5-sonnet";
    ai.web_access = false;
    // 0.1 + 0.2 is 0.30000000000000004 as a double, so it reads back equal just when the file
    // holds all 17 digits.
    ai.blend_input_weight = 0.1 + 0.2;
    ai.blend_output_weight = 2;
    // Quotes, a line feed and a non-ASCII letter in one value, so that the writer has to escape or
    // quote it properly.
    ai.expand_instruction = "Say \"more\"\nin two lines, é";
    return ai;
}

}  // namespace

TEST(SettingsConfigDir, ChoosesOverrideThenXdgThenHomeThenTemporary)
{
    const std::string temporary = (fs::temp_directory_path() / "agendo-scoutry").string();
    struct Case {
        std::optional<std::string> override_dir, xdg, home;
        std::string expected;
    };
    // A relative path is taken from the override but passed over in XDG_CONFIG_HOME. An override
    // that is empty or not UTF-8 counts as unset, and so does an empty HOME.
    const Case cases[] = {
        {"rel/config", "/xdg", "/home/u", "rel/config"},
        {"", "/xdg", "/home/u", "/xdg/agendo-scoutry"},
        {std::nullopt, "relative", "/home/u", "/home/u/.config/agendo-scoutry"},
        {"\xff", std::nullopt, "/home/u", "/home/u/.config/agendo-scoutry"},
        {std::nullopt, std::nullopt, "", temporary},
        {std::nullopt, std::nullopt, std::nullopt, temporary},
    };
    for (const Case& c : cases) {
        // The three scopes end with each round, so no case sees the variables of the one before.
        const ScopedEnv override_dir("AGENDO_SCOUTRY_CONFIG_DIR", c.override_dir);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(settings::config_dir(), c.expected);
    }
}

TEST_F(SettingsTest, LoadsAiSettingsWithDefaultsForWhatIsMissingOrMistyped)
{
    // The folder is still empty here: a missing file gives the defaults and no error.
    EXPECT_EQ(settings::load_ai_settings(), AiSettings{});

    // The weight is written as an integer and still has to load as 2.0. Keys that aren't in the
    // file keep their defaults.
    config.put("config.toml", "model = \"openai/gpt-4o\"\nblend_output_weight = 2\n");
    AiSettings expected;
    expected.model = "openai/gpt-4o";
    expected.blend_output_weight = 2.0;
    EXPECT_EQ(settings::load_ai_settings(), expected);

    // One bad value discards the whole file: in the first text the model "x" is fine, yet the
    // defaults come back because web_access is a string. The others don't parse at all: a key
    // given twice, an array left open, a byte that isn't UTF-8.
    for (const char* damaged : {"model = \"x\"\nweb_access = \"yes\"\n", "model = \"a\"\nmodel = \"b\"\n", "model = [",
                                "model = \"\xff\"\n"}) {
        config.put("config.toml", damaged);
        EXPECT_EQ(settings::load_ai_settings(), AiSettings{}) << damaged;
    }
}

TEST_F(SettingsTest, SavingAiSettingsKeepsOtherKeysAndSortsTheAiKeys)
{
    config.put("config.toml", "# comment\nzeta = 1\n[other]\nx = \"kept\"\n");
    settings::save_ai_settings(custom_ai());
    EXPECT_EQ(settings::load_ai_settings(), custom_ai());

    const std::string text = config_file("config.toml");
    std::vector<std::size_t> positions;
    for (const char* key : {"blend_input_weight", "blend_output_weight", "expand_instruction", "model = ",
                            "web_access", "zeta", "[other]", "kept"})
        positions.push_back(text.find(key));
    // Needed beside the order check: npos is the largest value, so a missing last key would still
    // look sorted.
    EXPECT_THAT(positions, testing::Each(testing::Ne(std::string::npos))) << text;
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << text;
    // The first AI key opens the file, so not even the user's old comment line stands before it.
    EXPECT_EQ(positions.front(), 0u) << text;
    // A file that parses is rewritten without a backup.
    EXPECT_FALSE(fs::exists(config.path() / "config.toml.bak"));
}

// A save used to replace an unreadable file and lose everything in it.
TEST_F(SettingsTest, ADamagedFileIsKeptAsBakBeforeASaveReplacesIt)
{
    // The key given twice makes the file unparseable, so my_note can't be carried over into the
    // new file and survives in the backup alone.
    const std::string damaged_config = "model = \"a\"\nmy_note = \"precious\"\nmodel = \"b\"\n";
    config.put("config.toml", damaged_config);
    settings::save_ai_settings(AiSettings{});
    EXPECT_EQ(config_file("config.toml.bak"), damaged_config);
    EXPECT_EQ(settings::load_ai_settings(), AiSettings{});

    // A later damage never overwrites the first backup.
    const std::string not_utf8 = "model = \"\xff\"\n";
    config.put("config.toml", not_utf8);
    settings::save_ai_settings(custom_ai());
    EXPECT_EQ(config_file("config.toml.bak"), damaged_config);
    // The plain .bak name is taken, so the second backup gets a number.
    EXPECT_EQ(config_file("config.toml-2.bak"), not_utf8);
    EXPECT_EQ(settings::load_ai_settings(), custom_ai());

    const std::string damaged_repos = "[repos.'/a']\nfilter = 'done'\n[repos\n";
    config.put("repos.toml", damaged_repos);
    settings::save_repo_prefs("/b", {"open", 0.5});
    EXPECT_EQ(config_file("repos.toml.bak"), damaged_repos);
    // The entry for /a stood above the broken line, but nothing is salvaged from a damaged file;
    // it lives on in the backup.
    EXPECT_EQ(settings::load_repo_prefs("/a"), RepoPrefs{});
    EXPECT_EQ(settings::load_repo_prefs("/b"), (RepoPrefs{"open", 0.5}));

    // A `repos` that isn't a table would be dropped by the save: damaged too.
    config.put("repos.toml", "repos = 5\n");
    settings::save_repo_prefs("/b", {"done", 0.0});
    EXPECT_EQ(config_file("repos.toml-2.bak"), "repos = 5\n");
}

TEST_F(SettingsTest, RepoPrefsRoundTripByteForByteInByteOrder)
{
    // A repo that was never saved reads as defaults, with no error.
    EXPECT_EQ(settings::repo_filter("/never/saved"), ItemFilter::All);
    EXPECT_EQ(settings::load_repo_prefs("/never/saved"), RepoPrefs{});

    settings::save_repo_prefs("/home/u/zeta", {"open", 0.25});
    settings::save_repo_prefs("/home/u/Alpha \"quoted\"", {"weird text", 0.0});
    settings::save_repo_prefs("/home/u/été", {"", 1.0});
    // Changes just the filter: the split of 0.25 saved above has to come through.
    settings::set_repo_filter("/home/u/zeta", ItemFilter::Done);

    EXPECT_EQ(settings::load_repo_prefs("/home/u/zeta"), (RepoPrefs{"done", 0.25}));
    // Roots are compared as text, so a slash at the end makes another repo.
    EXPECT_EQ(settings::load_repo_prefs("/home/u/zeta/"), RepoPrefs{});
    EXPECT_EQ(settings::load_repo_prefs("/home/u/Alpha \"quoted\""), (RepoPrefs{"weird text", 0.0}));
    // A filter text that isn't known is kept as written by load_repo_prefs, and repo_filter reads
    // it as All.
    EXPECT_EQ(settings::repo_filter("/home/u/Alpha \"quoted\""), ItemFilter::All);
    EXPECT_EQ(settings::repo_filter("/home/u/zeta"), ItemFilter::Done);

    const std::string text = config_file("repos.toml");
    // The bytes that decide are A (0x41), z (0x7a) and the first byte of é (0xc3). The repos were
    // saved in another order, so the writer has to sort them.
    const std::size_t alpha = text.find("Alpha"), zeta = text.find("zeta"), ete = text.find("été");
    EXPECT_LT(alpha, zeta) << text;
    EXPECT_LT(zeta, ete) << text;  // non-ASCII bytes sort after ASCII
}

// A root holding a line feed used to be written as a literal key, which can't
// hold one: the file no longer parsed, and the next save kept only one repo.
TEST_F(SettingsTest, AnyRootAndFilterTextRoundTripsBesideTheOthers)
{
    // The length of 9 is passed because a string built from the literal alone would end at the
    // NUL. The empty root is a valid key as well.
    const std::vector<std::string> roots = {
        "/plain", "/a\nb", "ab\n", "\n", "/a\rb", "/a\r\nb", "/a\tb", "\t", "ab'c", "'", "'''", "/a\"b", "\"\"\"",
        "/a\\b", "\\", "/a\x01\x08\x0b\x0c\x1b\x1f\x7f", std::string("/nul\0byte", 9), "/line\u2028sep", "/c1\u0085",
        "/é", "", "a.b", "[x]", "# not a comment", "/x = 1", "/trailing "};
    std::map<std::string, RepoPrefs> expected;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // The root's text as a filter too: values are written the same way.
        const RepoPrefs prefs{roots[i], double(i) / 64};
        settings::save_repo_prefs(roots[i], prefs);
        expected[roots[i]] = prefs;
        // Every earlier repo is read again after each save, so the test stops at the first root
        // whose save harmed another. The fractions differ by root and are exact in binary (the
        // last is 25 / 64), so a mix-up between entries shows.
        for (const auto& [root, saved] : expected) ASSERT_EQ(settings::load_repo_prefs(root), saved) << i << " " << root;
    }

    // Generated roots against a map of what was saved.
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"\n", "\r", "\t", "'", "\"", "\\", "a", "/", ".", "é", "\x7f", "\x01",
                                             "'''", "\"\"\"", "#", "[", " ", "=", "\U0001F600", std::string(1, '\0')};
    for (int round = 0; round < 200; ++round) {
        std::string root;
        // Joins zero to six pieces. Roots can repeat, or equal one of the list above; the later
        // save then replaces the entry, in the file as in the map.
        for (std::size_t n = random() % 7; n > 0; --n) root += pieces[random() % pieces.size()];
        settings::save_repo_prefs(root, {"open", 0.5});
        expected[root] = {"open", 0.5};
    }
    for (const auto& [root, saved] : expected) EXPECT_EQ(settings::load_repo_prefs(root), saved) << root;
    // A save that finds an unparseable file leaves a backup, so none here means that no earlier
    // save damaged it.
    EXPECT_FALSE(fs::exists(config.path() / "repos.toml.bak"));
}

// The same writer keeps the AI settings: a multi-line text used to lose a
// leading line break, and ''' in it damaged the file.
TEST_F(SettingsTest, AnyInstructionTextRoundTrips)
{
    for (const std::string instruction : {"\nStarts with a line break", "Two\nlines with ''' inside", "'''\n'''",
                                          "\"\"\"\n\\", "\r\n\tend\n"}) {
        AiSettings ai = custom_ai();
        ai.expand_instruction = instruction;
        // The model takes the same text, so two neighbouring values have to survive it.
        ai.model = instruction;
        settings::save_ai_settings(ai);
        EXPECT_EQ(settings::load_ai_settings(), ai) << instruction;
    }
    EXPECT_FALSE(fs::exists(config.path() / "config.toml.bak"));
}

// Keys the user wrote into config.toml went through toml++'s key writer at the
// next save, which left "a\nb" or "it's" unquoted and damaged the file.
TEST_F(SettingsTest, KeysTheUserAddedReadBackEqualAfterASave)
{
    // A raw string: the escapes in it are for the TOML parser, not for C++. It mixes bare, quoted,
    // empty and control character keys in plain tables, inline tables and arrays of tables.
    const std::string user_text = R"(
"a\nb" = 1
"\r\n" = 2
"tab\there" = 3
"it's" = 4
"'''" = 5
"say \"hi\"" = 6
"back\\slash" = 7
"\u0000\u0001\u001f\u007f\u0085" = 8
"a.b" = 9
"" = 10
"é" = "\u2028"
"😀 x" = "'''\n"
"bare-key_1" = [1, { "in\nline" = [{ "x\"y" = 2 }] }]
inline = { "k'" = { "" = 1 } }
[table."nested\tkey"."a.b"]
"it's" = "kept"
[table.empty]
[["array\nof"]]
"k\\" = 3
[["array\nof"]]
"\u0000" = 4
[["array\nof"."sub\n"]]
"" = 5
[["array\nof"]]
)";
    config.put("config.toml", user_text);
    settings::save_ai_settings(custom_ai());
    EXPECT_EQ(settings::load_ai_settings(), custom_ai());

    const std::string text = config_file("config.toml");
    // toml::parse throws on a damaged file, which fails the test.
    toml::table saved = toml::parse(text);
    // The user's text holds none of these five keys. Taking them out, one erased each, leaves what
    // the save carried over.
    for (const char* key : {"model", "web_access", "blend_input_weight", "blend_output_weight", "expand_instruction"})
        EXPECT_EQ(saved.erase(key), 1u) << key;
    // Tables compare by keys and values, so order, spacing and quoting may differ from what the
    // user wrote.
    EXPECT_EQ(saved, toml::parse(user_text)) << text;
    EXPECT_FALSE(fs::exists(config.path() / "config.toml.bak"));
}

TEST_F(SettingsTest, RepoEntriesWithMistypedValuesReadAsDefaults)
{
    config.put("repos.toml", "extra = 1\n[repos]\nplain = 3\n[repos.'/r']\nfilter = 7\nsplit_fraction = 'x'\n"
                             "[repos.'/s']\nsplit_fraction = 1\n");
    // Unlike the AI settings, a mistyped value doesn't spoil the file: /r falls back to defaults
    // while /s beside it is still read, its integer 1 as 1.0.
    EXPECT_EQ(settings::load_repo_prefs("/r"), RepoPrefs{});
    EXPECT_EQ(settings::load_repo_prefs("/s"), (RepoPrefs{"", 1.0}));
    settings::save_repo_prefs("/t", {"open", 0.5});
    EXPECT_EQ(settings::load_repo_prefs("/s"), (RepoPrefs{"", 1.0}));
    // A save of repos.toml writes the repos alone, so other keys at the top are dropped, whereas
    // config.toml keeps them.
    EXPECT_EQ(config_file("repos.toml").find("extra"), std::string::npos);
}

TEST_F(SettingsTest, TextThatIsNotUtf8IsRefusedAndNothingIsWritten)
{
    config.put("repos.toml", "[repos.'/a']\nfilter = 'done'\nsplit_fraction = 0.5\n");
    const AgendoError error = test::caught([] { settings::save_repo_prefs("/bad\xff", {"open", 0.0}); });
    EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid);
    // The refusal has to come before the file is touched: the entry saved earlier is still whole,
    // and further down config.toml isn't even created.
    EXPECT_EQ(settings::load_repo_prefs("/a"), (RepoPrefs{"done", 0.5}));
    AiSettings ai;
    ai.model = "\xfe";
    EXPECT_EQ(test::caught([&] { settings::save_ai_settings(ai); }).kind(), AgendoError::Kind::Invalid);
    EXPECT_FALSE(fs::exists(config.path() / "config.toml"));
}

TEST(AiSettings, AutoModelAndExpandInstruction)
{
    struct Case {
        const char* model;
        bool is_auto;
    };
    // Case and surrounding blanks don't matter and a blank model counts as auto, but "auto-mode"
    // shows that the whole word has to match.
    for (const Case& c : {Case{"auto", true}, Case{"AUTO", true}, Case{"  ", true}, Case{" Auto\n", true},
                          Case{"auto-mode", false}, Case{"openai/gpt-4o", false}}) {
        AiSettings ai;
        ai.model = c.model;
        EXPECT_EQ(ai.is_auto(), c.is_auto) << c.model;
    }
    AiSettings ai;
    EXPECT_EQ(ai.expand_instruction.size(), 72u);
    // A blank instruction gives the default text; any other is used trimmed.
    ai.expand_instruction = " \t\n";
    EXPECT_EQ(ai.expand_instruction_or_default(), AiSettings::default_expand_instruction);
    ai.expand_instruction = "  Be brief.  ";
    EXPECT_EQ(ai.expand_instruction_or_default(), "Be brief.");
}

TEST(KeyStore, TurnedOffOnlyByTheExactWords)
{
    for (const char* off : {"0", "false", "off"}) EXPECT_TRUE(key_store::turned_off(off)) << off;
    // The match is case-sensitive, and an empty value leaves the keyring on.
    for (const char* on : {"OFF", "False", "1", "", "no"}) EXPECT_FALSE(key_store::turned_off(on)) << on;
    // Null is what getenv returns for a variable that isn't set.
    EXPECT_FALSE(key_store::turned_off(nullptr));
}

TEST_F(SettingsTest, WithTheKeyringOffTheEnvironmentIsTheOnlySource)
{
    EXPECT_EQ(settings::api_key(), std::nullopt);
    EXPECT_EQ(settings::api_key_status(), (KeyStatus{false, "", KeySource::None, "No key"}));

    // Blank input gets its own message even without a secret store, so that check runs before the
    // store is tried.
    EXPECT_EQ(test::caught([] { settings::save_api_key(" \t "); }).msg(), "Paste an OpenRouter API key first.");
    EXPECT_EQ(test::caught([] { settings::save_api_key("sk-or-v1-abcd"); }).msg(),
              "No secret store is available. Set the OPENROUTER_API_KEY environment variable instead.");
    // The line break is in the middle, where trimming can't remove it, so the key is refused as
    // invalid.
    EXPECT_EQ(test::caught([] { settings::save_api_key("sk-or\r\nX-Evil: 1"); }).kind(), AgendoError::Kind::Invalid);

    // The environment's key is used trimmed.
    const ScopedEnv key("OPENROUTER_API_KEY", "  sk-or-v1-abcd1234\n");
    EXPECT_EQ(settings::api_key(), std::pair(std::string("sk-or-v1-abcd1234"), KeySource::Environment));
    EXPECT_EQ(settings::api_key_status(),
              (KeyStatus{true, "1234", KeySource::Environment, "Read from the OPENROUTER_API_KEY environment variable"}));
    // Deleting neither fails without a store nor unsets the variable of the environment.
    settings::delete_api_key();
    EXPECT_NE(std::getenv("OPENROUTER_API_KEY"), nullptr);
}

// A keyring that can't be reached was reported as "No key".
TEST_F(SettingsTest, AKeyringFailureIsReportedAsSuch)
{
    // Covers the fixture's "off" for this test, so the keyring is really tried.
    const ScopedEnv keyring_on("AGENDO_SCOUTRY_KEYRING", std::nullopt);
    // Nothing creates a socket at this path, so the connection fails and the real keyring of
    // whoever runs the tests isn't reached.
    const ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (config.path() / "no-bus").string());
    const KeyStatus status = settings::api_key_status();
    EXPECT_FALSE(status.present);
    EXPECT_EQ(status.source, KeySource::None);
    EXPECT_THAT(status.description, testing::StartsWith("Couldn't read the keyring: "));
    // Some reason has to follow the prefix.
    EXPECT_GT(status.description.size(), std::string_view("Couldn't read the keyring: ").size());

    // The environment's key is used even though the keyring can't be read.
    const ScopedEnv key("OPENROUTER_API_KEY", "sk-or-v1-abcd1234");
    EXPECT_EQ(settings::api_key_status().source, KeySource::Environment);
}

TEST_F(SettingsTest, EnvironmentKeysWithControlCharactersAreRefused)
{
    struct Case {
        const char* value;
        std::optional<std::string> last4;
    };
    // No last4 means that the key counts as absent. "abc" is shorter than four and shown whole.
    // The last case counts characters, not bytes: its four letters take eight bytes in UTF-8, and
    // a cut at four bytes would show just two of them.
    const Case cases[] = {
        {"sk-or\r\nX-Evil: 1", std::nullopt},
        {"sk\x7f-or", std::nullopt},
        {"sk-\xc2\x85-or", std::nullopt},  // U+0085, next line
        {"   ", std::nullopt},
        {"sk-\xff", std::nullopt},
        {"abc", "abc"},
        {"sk-клюé", "клюé"},
    };
    for (const Case& c : cases) {
        const ScopedEnv key("OPENROUTER_API_KEY", c.value);
        const KeyStatus status = settings::api_key_status();
        EXPECT_EQ(status.present, c.last4.has_value()) << c.value;
        EXPECT_EQ(status.last4, c.last4.value_or("")) << c.value;
    }
}
