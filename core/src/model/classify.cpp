/*
 * Makes, reads and guesses item types and folder kinds from ids, names and text. The id functions
 * share one grammar: a prefix is split off at the first dash, and what follows is either a number
 * or word, word, code; format_id and named_id then write the canonical form. Guessing takes an id
 * in the name as decisive and otherwise normalizes the name, lower-cases the start of the text and
 * compares scores from the clue tables. Folder names go through the same normalization but must
 * equal a list entry as a whole. Nothing is kept between calls, so results depend on the arguments
 * and, for new ids, on the draws of the random source.
 */
#include "model/classify.h"

#include "base/error.h"
#include "base/text.h"

#include <fmt/format.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <span>
#include <vector>

namespace agendo::classify {
namespace {

// Every word must pass is_id_word (2 to 12 ASCII letters), or parse_id would turn down an id that
// generate_id had made. Order matters too: a draw picks a word by its index.
constexpr std::string_view adjectives[] = {
    "able", "amber", "ample", "azure", "bold", "brave", "breezy", "bright", "brisk", "calm", "candid", "cheery",
    "civic", "clever", "cosmic", "cozy", "crisp", "curious", "dapper", "daring", "deft", "eager", "early", "easy",
    "elegant", "epic", "fair", "fancy", "fast", "fearless", "fond", "frank", "fresh", "friendly", "frosty", "gentle",
    "giddy", "glad", "golden", "grand", "green", "happy", "hardy", "hearty", "honest", "humble", "jolly", "jovial",
    "keen", "kind", "lively", "loyal", "lucky", "lunar", "magic", "mellow", "merry", "mighty", "misty", "modest",
    "neat", "nimble", "noble", "plucky", "polite", "proud", "quick", "quiet", "rapid", "ready", "regal", "rosy",
    "royal", "rustic", "silent", "silver", "simple", "sleek", "smart", "snowy", "solar", "sound", "spry", "steady",
    "stellar", "sturdy", "sunny", "super", "sweet", "swift", "tidy", "tranquil", "trusty", "upbeat", "vivid", "warm",
    "wise", "witty", "zesty"};
// The count is the divisor of the first draw, so adding or removing a word changes which adjective
// a seeded source yields.
static_assert(std::size(adjectives) == 99);

// Bound by the same rules as the adjectives: ASCII letters only, 2 to 12 of them, picked by index.
constexpr std::string_view nouns[] = {
    "alpaca", "apple", "badger", "beaver", "bison", "cedar", "cherry", "clover", "comet", "condor", "coral",
    "cougar", "coyote", "crane", "cricket", "dolphin", "dove", "eagle", "falcon", "ferret", "finch", "fox",
    "gazelle", "gecko", "ginkgo", "heron", "ibis", "iguana", "jaguar", "kestrel", "kiwi", "koala", "lemur",
    "lily", "lotus", "lynx", "magpie", "mango", "maple", "marlin", "meadow", "mink", "moose", "narwhal",
    "newt", "ocelot", "olive", "orca", "osprey", "otter", "owl", "panda", "panther", "parrot", "peach",
    "pelican", "pepper", "pine", "plum", "puffin", "quail", "rabbit", "raven", "robin", "salmon", "sparrow",
    "spruce", "squid", "starling", "stork", "swan", "tapir", "thistle", "tiger", "toucan", "trout", "tulip",
    "turtle", "walnut", "walrus", "willow", "wombat", "wren", "yak", "zebra"};
static_assert(std::size(nouns) == 85);

// No 0, 1, I, L or O: a code is read aloud and typed by hand.
constexpr std::string_view code_alphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
// 8 digits and 23 letters: four draws miss every digit with a chance of (23/31)^4, about 0.30,
// which is where the retry rate in generate_id comes from.
static_assert(code_alphabet.size() == 31);

using Words = std::span<const std::string_view>;

// Entries in the four folder lists must be in the form normalize_name gives: lower case, single
// spaces, no "-", "." or "_". "Bug_Reports" is looked up as "bug reports"; an entry spelled
// "bug-reports" could never match.
constexpr std::string_view feature_folder_names[]{
    "plans", "plan", "features", "feature", "feature requests", "feature specs", "specs", "spec", "specifications",
    "roadmap", "requirements", "stories", "user stories", "enhancements", "ideas", "proposals"};
constexpr std::string_view bug_folder_names[]{"bugs",    "bug",     "bug reports", "bugreports", "bug report",
                                              "issues",  "issue",   "defects",     "problems",   "incidents",
                                              "crashes", "crash reports"};
constexpr std::string_view task_folder_names[]{"tasks", "task", "todo", "todos", "to do", "chores", "action items"};
constexpr std::string_view mixed_folder_names[]{"backlog",    "tickets", "agendo", "planning",
                                                "work items", "tracker", "triage"};

// A hit is worth at least 2 points, so a score is either 0 or 2 and up.
struct TypeClues {
    Words name_words;  // 3 points each
    Words phrases;     // 2 points each
};

// Name words are compared with single words of the normalized name, so an entry with a space in it
// would never match.
constexpr std::string_view task_name_words[]{"task", "chore", "todo"};
constexpr std::string_view task_phrases[]{"## done when"};  // "## steps" needs a line end: has_steps_heading
constexpr std::string_view bug_name_words[]{"bug",   "crash", "defect", "regression",
                                            "error", "issue", "broken", "fails"};
// Phrases are searched as plain substrings of the lower-cased text: they must be lower case, they
// also match inside longer words ("workaround" in "workarounds"), and one broken across two lines
// isn't found.
constexpr std::string_view bug_phrases[]{"steps to reproduce", "expected result", "actual result", "expected behavior",
                                         "actual behavior", "stack trace", "repro steps", "workaround"};
constexpr std::string_view feature_name_words[]{"feature", "spec",    "specs",  "plan", "proposal",
                                                "roadmap", "version", "design", "rfc"};
constexpr std::string_view feature_phrases[]{"acceptance criteria", "requirements", "user story", "as a user",
                                             "motivation", "out of scope", "## goals", "design notes"};

constexpr TypeClues task_clues{task_name_words, task_phrases};
constexpr TypeClues bug_clues{bug_name_words, bug_phrases};
constexpr TypeClues feature_clues{feature_name_words, feature_phrases};

// Counted in characters, not bytes: at up to 4 bytes each, lower_prefix looks at no more than
// 16,000 bytes.
constexpr std::size_t guess_text_characters = 4000;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool contains(Words words, std::string_view word) { return std::ranges::find(words, word) != words.end(); }

// Keeps empty parts and always returns at least one: "a--b" gives "a", "", "b", and an empty text
// gives one empty part. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The result of from_chars isn't checked, so callers must pass 1 to 9 digits: 999,999,999 still
// fits in 32 bits, while a value that overflows would leave 0.
std::uint32_t digits_value(std::string_view digits)
{
    std::uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

struct SplitId {
    ItemType type;
    std::string_view rest;
};

// Cuts at the first dash only, so `rest` may hold more dashes or be empty ("BUG-"). It is a view
// into `text`, which has to stay alive as long as the result is used.
std::optional<SplitId> split_prefix(std::string_view text)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const auto type = item_type_from_prefix(text.substr(0, dash));
    if (!type) return std::nullopt;
    return SplitId{*type, text.substr(dash + 1)};
}

// The three parts after the prefix of a named id; none unless they are word, word, code.
std::optional<ParsedId> named_from_parts(ItemType type, const std::vector<std::string_view>& parts)
{
    // Extra parts are let through, because a file name may go on after the code; parse_id checks
    // for exactly three before it calls this. The words needn't be in the lists above.
    if (parts.size() < 3 || !is_id_word(parts[0]) || !is_id_word(parts[1]) || !is_id_code(parts[2])) {
        return std::nullopt;
    }
    return named_id(type, parts[0], parts[1], parts[2]);
}

// ICU's U8 macros take int32_t lengths; names and the guessed text prefix are far below that.
int32_t icu_length(std::string_view s) { return static_cast<int32_t>(std::min<std::size_t>(s.size(), INT32_MAX)); }

// `c` is always a scalar value here: decoded by ICU or U+FFFD.
void append_utf8(std::string& out, UChar32 c)
{
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(buffer, length, c);
    out.append(buffer, length);
}

// Full lower-case mapping of one character in the root locale, so a name
// classifies the same whatever the user's locale (İ becomes i + U+0307).
void append_lower(std::string& out, UChar32 c)
{
    // ASCII letters differ from their lower case by 32 ('A' is 65, 'a' is 97), so the common case
    // skips the UTF-16 round trip through ICU.
    if (c < 0x80) {
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return;
    }
    UChar source[U16_MAX_LENGTH];
    int32_t source_length = 0;
    U16_APPEND_UNSAFE(source, source_length, c);
    UChar lower[8];  // a full lower-case mapping is at most 3 UTF-16 units
    UErrorCode status = U_ZERO_ERROR;
    const int32_t lower_length = u_strToLower(lower, 8, source, source_length, "", &status);
    if (U_FAILURE(status)) {
        append_utf8(out, c);
        return;
    }
    for (int32_t i = 0; i < lower_length;) {
        UChar32 mapped;
        U16_NEXT(lower, i, lower_length, mapped);
        append_utf8(out, mapped);
    }
}

// The first `characters` characters of the text, lower-cased as a whole; invalid bytes become U+FFFD.
std::string lower_prefix(std::string_view text, std::size_t characters)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // N characters take at most N * 4 bytes, so this cut can't split a character that the loop
    // below counts, and a huge text isn't scanned to its end.
    const int32_t length = icu_length(text.substr(0, characters * U8_MAX_LENGTH));
    int32_t end = 0;
    for (std::size_t count = 0; count < characters && end < length; ++count) {
        UChar32 c;
        U8_NEXT(bytes, end, length, c);
    }
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), end));
    unicode.toLower(icu::Locale::getRoot());
    std::string lower;
    unicode.toUTF8String(lower);
    return lower;
}

// "## steps" must end its line; a CRLF file ends it with "\r\n".
bool has_steps_heading(std::string_view text)
{
    // The line end keeps "## Steps to reproduce" from counting as a task heading; that text is a
    // bug phrase, and guess_type tests tasks first. Expects text that is already lower-cased.
    return text.find("## steps\n") != std::string_view::npos || text.find("## steps\r\n") != std::string_view::npos;
}

// Each clue counts once however often it occurs. A name split into "login", "crash", "error" with
// "stack trace" in the text scores 3 + 3 + 2 = 8 against the bug clues.
std::uint32_t score(const TypeClues& clues, const std::vector<std::string_view>& name_words, std::string_view text)
{
    std::uint32_t points = 0;
    for (std::string_view word : clues.name_words) {
        if (std::ranges::find(name_words, word) != name_words.end()) points += 3;
    }
    for (std::string_view phrase : clues.phrases) {
        if (text.find(phrase) != std::string_view::npos) points += 2;
    }
    return points;
}

}  // namespace

std::string generate_id(ItemType type, const RandomSource& random)
{
    // Separate statements fix the draw order, so a seeded source replays the same ids.
    const std::string_view adjective = adjectives[random() % std::size(adjectives)];
    // Must stay after the adjective's draw: swapping the two would change the ids a seeded source
    // replays.
    const std::string_view noun = nouns[random() % std::size(nouns)];
    std::string code;
    // A fair source needs a second try for about 30% of codes; a thousand
    // misses in a row means the source is broken, not unlucky.
    for (int attempt = 0;; ++attempt) {
        // Tested before drawing, so exactly max_code_attempts codes are tried: at most 2 + 4,000
        // draws before the throw.
        if (attempt == max_code_attempts) throw AgendoError::invalid(std::string(exhausted_random_source));
        code.clear();
        for (int i = 0; i < 4; ++i) code += code_alphabet[random() % code_alphabet.size()];
        if (std::any_of(code.begin(), code.end(), is_ascii_digit)) break;
    }
    return fmt::format("{}-{}-{}-{}", id_prefix(type), adjective, noun, code);
}

std::optional<ParsedId> parse_id(std::string_view text)
{
    const auto split_id = split_prefix(text::trim(text));
    if (!split_id) return std::nullopt;
    const std::string_view rest = split_id->rest;
    // Ten digits or more aren't read as a number, and as a single part they fail the three-part
    // check below, so the result is none.
    if (!rest.empty() && rest.size() <= 9 && std::all_of(rest.begin(), rest.end(), is_ascii_digit)) {
        return format_id(split_id->type, digits_value(rest));
    }
    const auto parts = split(rest, '-');
    // An id field holds the id and nothing else, so a fourth part such as "-login" is refused
    // here, though id_in_name accepts it.
    if (parts.size() != 3) return std::nullopt;
    return named_from_parts(split_id->type, parts);
}

ParsedId format_id(ItemType type, std::uint32_t number)
{
    // Four digits is a minimum width: 12 becomes "0012" and 12345 stays as it is. "BUG-12" and
    // "BUG-0012" therefore parse to equal ids.
    return {fmt::format("{}-{:04}", id_prefix(type), number), number, type};
}

// Fixes only the letter case and checks nothing; named_from_parts validates the parts before it
// calls this.
ParsedId named_id(ItemType type, std::string_view adjective, std::string_view noun, std::string_view code)
{
    return {fmt::format("{}-{}-{}-{}", id_prefix(type), text::ascii_lower(adjective), text::ascii_lower(noun),
                        text::ascii_upper(code)),
            std::nullopt, type};
}

// Wider than code_alphabet: 0, 1, I, L and O are accepted when read. The required digit keeps an
// ordinary word from passing as a code, so "feat-login-form-page" isn't an id, but
// "feat-login-form-2024" is.
bool is_id_code(std::string_view text)
{
    return text.size() == 4 &&
           std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_letter(c) || is_ascii_digit(c); }) &&
           std::any_of(text.begin(), text.end(), is_ascii_digit);
}

bool is_id_word(std::string_view text)
{
    return text.size() >= 2 && text.size() <= 12 && std::all_of(text.begin(), text.end(), is_ascii_letter);
}

// The name isn't trimmed, so the prefix must be its very first characters. A number is tried
// before the named form.
std::optional<ParsedId> id_in_name(std::string_view name)
{
    const auto split_id = split_prefix(name);
    if (!split_id) return std::nullopt;
    const std::string_view rest = split_id->rest;
    const std::size_t digits = std::find_if_not(rest.begin(), rest.end(), is_ascii_digit) - rest.begin();
    if (digits >= 1 && digits <= 9) {
        // The number must end at a separator or at the end of the name: "bug-7.md" gives 7, while
        // "bug-7zip" isn't read as number 7 and falls through to the named form, which fails too.
        const bool ends_number =
            digits == rest.size() || std::string_view("-. _").find(rest[digits]) != std::string_view::npos;
        if (ends_number) return format_id(split_id->type, digits_value(rest.substr(0, digits)));
    }
    // Cutting at the first dot drops the extension, so "7K2M.md" leaves the code "7K2M". After the
    // code only a dash or a dot may follow: "7K2M_login" stays one part and isn't four characters
    // long.
    return named_from_parts(split_id->type, split(rest.substr(0, rest.find('.')), '-'));
}

std::optional<ItemType> guess_type(std::string_view name, std::string_view text)
{
    if (const auto id = id_in_name(name)) return id->item_type;

    const std::string normalized = normalize_name(name);
    // The words are views into `normalized`, so that string has to live until scoring is done.
    const auto name_words = split(normalized, ' ');
    const std::string lower_text = lower_prefix(text, guess_text_characters);

    const std::uint32_t task = score(task_clues, name_words, lower_text) + (has_steps_heading(lower_text) ? 2 : 0);
    // One task clue of any sort settles it, whatever the others would score: a file named "fix
    // crash task" is a Task, though "crash" gives bugs 3 points.
    if (task >= 2) return ItemType::Task;
    const std::uint32_t bug = score(bug_clues, name_words, lower_text);
    const std::uint32_t feature = score(feature_clues, name_words, lower_text);
    // Equal scores give no guess. "version error" has 3 points on each side, and a name and text
    // without clues have 0 on each.
    if (bug > feature) return ItemType::Bug;
    if (feature > bug) return ItemType::Feature;
    return std::nullopt;
}

std::string normalize_name(std::string_view name)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const int32_t length = icu_length(name);
    std::string out;
    out.reserve(name.size());
    bool after_separator = false;
    for (int32_t at = 0; at < length;) {
        UChar32 c = bytes[at];
        // Most names are ASCII, whose white space is tab to carriage return and
        // the space: asking ICU costs more than the rest of the loop.
        const bool ascii = c < 0x80;
        // Both branches move `at` by at least one byte, even on an invalid sequence, so the loop
        // always ends.
        if (ascii) ++at;
        else U8_NEXT(bytes, at, length, c);
        // Linux names are bytes: an invalid sequence is an ordinary character, shown as U+FFFD.
        if (c < 0) c = 0xFFFD;
        const bool white_space = ascii ? c == ' ' || (c >= '\t' && c <= '\r') : u_isUWhiteSpace(c);
        if (c == '-' || c == '.' || c == '_' || white_space) {
            after_separator = true;
            continue;
        }
        // The space is written only once another character follows, so runs of separators shrink
        // to one space and those at either end vanish: "__Bug--Reports.md" becomes "bug reports
        // md".
        if (after_separator && !out.empty()) out += ' ';
        after_separator = false;
        append_lower(out, c);
    }
    return out;
}

namespace {

// The letters of the longest folder name that suggests a kind, spaces left out.
constexpr std::size_t longest_kind_name = [] {
    // Currently 15, from "feature requests". It is computed from the lists, so a longer entry
    // raises the limit by itself; a new list has to be measured here too, or its long names may be
    // rejected early.
    std::size_t longest = 0;
    const auto measure = [&](const auto& names) {
        for (const std::string_view name : names) {
            longest = std::max(longest, name.size() - std::size_t(std::ranges::count(name, ' ')));
        }
    };
    measure(feature_folder_names);
    measure(bug_folder_names);
    measure(task_folder_names);
    measure(mixed_folder_names);
    return longest;
}();

// Each ASCII byte of `name` that isn't a separator stays one letter of its
// normalized form: more of them than `longest_kind_name` and no kind matches.
bool longer_than_every_kind_name(std::string_view name)
{
    std::size_t letters = 0;
    for (const char c : name) {
        const bool separator = c == '-' || c == '.' || c == '_' || c == ' ' || (c >= '\t' && c <= '\r');
        // Bytes from 0x80 up are left out of the count, since they may encode white space that
        // normalizing removes. The check may let a hopeless name through but doesn't reject one
        // that would match.
        if (static_cast<unsigned char>(c) < 0x80 && !separator && ++letters > longest_kind_name) return true;
    }
    return false;
}

}  // namespace

std::optional<FolderKind> kind_from_name(std::string_view name)
{
    // Asked for every item folder of every walk, whose names are long.
    if (longer_than_every_kind_name(name)) return std::nullopt;
    const std::string normalized = normalize_name(name);
    // The whole name has to match: "Plans" is Features, but "my plans" is nothing. No entry is in
    // two lists now; if one were, the first test here would win.
    if (contains(feature_folder_names, normalized)) return FolderKind::Features;
    if (contains(bug_folder_names, normalized)) return FolderKind::Bugs;
    if (contains(task_folder_names, normalized)) return FolderKind::Tasks;
    if (contains(mixed_folder_names, normalized)) return FolderKind::Mixed;
    return std::nullopt;
}

FolderKind kind_from_counts(std::uint32_t features, std::uint32_t bugs, std::uint32_t tasks, FolderKind fallback)
{
    // Counts how many types occur, not how many items: 3 features and 1 task make 2, so Mixed.
    // Past the next line at most one count is above zero, so the order of the remaining tests
    // doesn't matter.
    const int present = (features > 0) + (bugs > 0) + (tasks > 0);
    if (present >= 2) return FolderKind::Mixed;
    if (features > 0) return FolderKind::Features;
    if (bugs > 0) return FolderKind::Bugs;
    if (tasks > 0) return FolderKind::Tasks;
    return fallback;
}

}  // namespace agendo::classify

namespace agendo {

std::optional<FolderKind> kind_for_folder_name(std::string_view name)
{
    return classify::kind_from_name(name);
}

}  // namespace agendo
