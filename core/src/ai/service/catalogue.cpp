/*
 * Turns the service's raw model list into ModelInfo records and picks one of them by age and
 * price. parse_models reads the JSON leniently, candidates keeps the newest model of two families,
 * and choose_auto compares those two by blended_price. auto_explanation puts the same rule into
 * words for the reader, so the two have to change together. The clock and date helpers at the end
 * stand apart from that path. Nothing here keeps state between calls except the two compiled
 * patterns.
 */
#include "ai/service/catalogue.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string_view>

namespace agendo::ai {

namespace {

using nlohmann::json;

// Reads a number, or a string that is a number from its first character to its last: "0.000003"
// gives 0.000003, while "0.5 USD" stops at the space and gives 0. A missing or unreadable price
// also gives 0, so callers can't tell it from a free model. std::from_chars ignores the locale, so
// a decimal comma in the user's settings changes nothing.
double price_of(const json& model, const char* pointer)
{
    const json::json_pointer at(pointer);
    if (!model.contains(at)) return 0.0;
    const json& value = model.at(at);
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return 0.0;
    const auto& text = value.get_ref<const std::string&>();
    double price = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
    return error == std::errc() && end == text.data() + text.size() ? price : 0.0;
}

// A model without the list, or with something other than an array there, counts as not accepting
// the input. Entries that aren't strings are passed over.
bool accepts(const json& model, std::string_view modality)
{
    const json::json_pointer at("/architecture/input_modalities");
    if (!model.contains(at) || !model.at(at).is_array()) return false;
    for (const json& entry : model.at(at))
        if (entry.is_string() && entry.get_ref<const std::string&>() == modality) return true;
    return false;
}

bool ignored(const std::string& id) { return id.find(':') != std::string::npos || id.ends_with("-preview"); }

// One pass that keeps the best match so far. With `created` values 5, 7 and 7 it ends on the
// second 7, because `>=` lets an equal later entry replace the earlier one; `>` would keep the
// first. Empty when no id matches the whole pattern.
std::optional<ModelInfo> newest(const std::vector<ModelInfo>& models, const std::regex& family)
{
    std::optional<ModelInfo> best;
    for (const ModelInfo& model : models)
        if (!ignored(model.id) && std::regex_match(model.id, family) && (!best || model.created >= best->created))
            best = model;
    return best;
}

// The shortest decimal that reads back as `value`, without an exponent.
std::string plain_decimal(double value)
{
    // Fixed notation can be long: the largest double has 309 digits before the point, and the
    // smallest ones need over 300 zeros after it. 400 characters hold either, so the conversion
    // can't run out of room and its error code needs no check.
    char digits[400];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return std::string(digits, result.ptr);
}

}  // namespace

std::vector<ModelInfo> parse_models(const json& answer)
{
    std::vector<ModelInfo> models;
    // The checks must come first: `[]` on a const json value is undefined for a key that isn't
    // there.
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_array()) return models;
    for (const json& entry : answer["data"]) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
        ModelInfo model;
        model.id = entry["id"].get<std::string>();
        model.name = entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>() : model.id;
        if (const auto created = entry.find("created"); created != entry.end() && created->is_number_integer()) {
            // is_number_integer covers signed and unsigned values, and the parser stores
            // non-negative ones as unsigned. A value above INT64_MAX would turn negative in the
            // cast, so `created` then keeps its default.
            const bool fits = !created->is_number_unsigned() || created->get<std::uint64_t>() <= INT64_MAX;
            if (fits) model.created = created->get<std::int64_t>();
        }
        model.prompt_price = price_of(entry, "/pricing/prompt");
        model.completion_price = price_of(entry, "/pricing/completion");
        if (entry.contains("context_length") && entry["context_length"].is_number_unsigned())
            model.context_length = entry["context_length"].get<std::uint64_t>();
        model.image_input = accepts(entry, "image");
        model.file_input = accepts(entry, "file");
        models.push_back(std::move(model));
    }
    return models;
}

double blended_price(const ModelInfo& model, double input_weight, double output_weight)
{
    const double sum = input_weight + output_weight;
    // With weights 3 and 1 and prices 3 and 15 this gives (9 + 15) / 4 = 6. The test also keeps a
    // zero sum from dividing.
    if (sum > 0) return (input_weight * model.prompt_price + output_weight * model.completion_price) / sum;
    return (model.prompt_price + model.completion_price) / 2;
}

Candidates candidates(const std::vector<ModelInfo>& models)
{
    // Function-local statics: compiled once, thread-safely, on first use.
    static const std::regex claude(R"(^anthropic/claude-sonnet-[0-9.\-]+$)");
    // Only digits, dots and hyphens may stand between the prefix and "-sol": "openai/gpt-5.1-sol"
    // matches, "openai/gpt-5-mini-sol" doesn't.
    static const std::regex gpt_sol(R"(^openai/gpt-[0-9.\-]+-sol$)");
    return {newest(models, claude), newest(models, gpt_sol)};
}

std::optional<ModelInfo> choose_auto(const std::vector<ModelInfo>& models, double input_weight, double output_weight)
{
    Candidates found = candidates(models);
    // With neither family in the list, this returns the empty gpt_sol, so the result is empty too.
    if (!found.claude || !found.gpt_sol) return found.claude ? found.claude : found.gpt_sol;
    const bool sol_cheaper = blended_price(*found.gpt_sol, input_weight, output_weight) <
                             blended_price(*found.claude, input_weight, output_weight);
    return sol_cheaper ? found.gpt_sol : found.claude;
}

std::string auto_explanation(double input_weight, double output_weight)
{
    return fmt::format(
        "Auto picks between the newest Claude Sonnet model and the newest OpenAI GPT Sol model on OpenRouter. It uses "
        "the one with the lower blended price per token, ({} × prompt price + {} × completion price) / {}, and Claude "
        "when they cost the same. The choice is checked when a conversation starts, at most once every 24 hours. Pick "
        "a model in Settings › AI to use a larger one, such as Claude Opus.",
        plain_decimal(input_weight), plain_decimal(output_weight), plain_decimal(input_weight + output_weight));
}

std::int64_t now()
{
    if (const char* fixed = std::getenv("AGENDO_SCOUTRY_NOW")) {
        std::string_view text = fixed;
        const bool plus = text.starts_with('+');
        // std::from_chars takes a leading '-' but no '+', so the plus is cut off by hand.
        if (plus) text.remove_prefix(1);
        std::int64_t seconds = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        const bool whole = !text.empty() && error == std::errc() && end == text.data() + text.size();
        // Without the second test "+-5" would lose its plus and be read as -5. A rejected value
        // falls through to the system clock.
        if (whole && !(plus && text.starts_with('-'))) return seconds;
    }
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

std::string date_of(std::int64_t seconds)
{
    // Keeps the year within four digits and the day count well inside what the calendar types can
    // hold.
    if (seconds < -377'705'116'800 || seconds > 253'402'300'799) return "an unknown date";
    std::int64_t days = seconds / 86'400;
    // For -1 the division gives 0 with remainder -1, so the day becomes -1, which is 1969-12-31.
    // For -86400 the remainder is 0 and the day is already -1.
    if (seconds % 86'400 < 0) --days;  // floor, not truncation, before 1970
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(days))};
    return fmt::format("{:04}-{:02}-{:02}", int(date.year()), unsigned(date.month()), unsigned(date.day()));
}

}  // namespace agendo::ai
