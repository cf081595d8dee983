/*
 * Saves the model list and the automatic choice as JSON files and reads them back. The writers go
 * through model_json and the readers through model_from, so a field added to one needs the other
 * as well. Reading is all or nothing: helpers throw JsonError on bad data, and the two read
 * functions turn that into an empty result, the same as for a file that can't be read. Callers
 * therefore see either a complete cache or none.
 */
#include "ai/service/price_cache.h"

#include "ai/service/strict_json.h"
#include "base/files.h"

#include "regular_file.h"

#include <nlohmann/json.hpp>

namespace agendo::ai {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Inserted in the order people read them; a sorted `json` reorders them by key.
template <class Json>
Json model_json(const ModelInfo& model)
{
    // The names must match those model_from asks for, or every saved model would be refused on
    // reading.
    Json out = Json::object();
    out["id"] = model.id;
    out["name"] = model.name;
    out["created"] = model.created;
    out["prompt_price"] = model.prompt_price;
    out["completion_price"] = model.completion_price;
    out["context_length"] = model.context_length;
    out["image_input"] = model.image_input;
    out["file_input"] = model.file_input;
    return out;
}

// Throws JsonError unless all eight members are there with their types.
ModelInfo model_from(const json& value)
{
    // Takes the type test as a pointer to a json member function, so one lambda covers presence
    // and type for each field. The reference it returns points into `value`.
    const auto need = [&](const char* name, bool (json::*is_type)() const noexcept) -> const json& {
        const auto found = value.find(name);
        if (found == value.end() || !((*found).*is_type)()) throw JsonError(std::string("bad model member ") + name);
        return *found;
    };
    if (!value.is_object()) throw JsonError("a model must be an object");
    ModelInfo model;
    model.id = need("id", &json::is_string).get<std::string>();
    model.name = need("name", &json::is_string).get<std::string>();
    const json& created = need("created", &json::is_number_integer);
    // The parser stores non-negative integers as unsigned, and one above INT64_MAX would turn
    // negative in the cast below.
    if (created.is_number_unsigned() && created.get<std::uint64_t>() > INT64_MAX) throw JsonError("created out of range");
    model.created = created.get<std::int64_t>();
    model.prompt_price = need("prompt_price", &json::is_number).get<double>();
    model.completion_price = need("completion_price", &json::is_number).get<double>();
    // Refuses -1 as well as 8192.0, which is stored as a floating-point number.
    model.context_length = need("context_length", &json::is_number_unsigned).get<std::uint64_t>();
    model.image_input = need("image_input", &json::is_boolean).get<bool>();
    model.file_input = need("file_input", &json::is_boolean).get<bool>();
    return model;
}

// One bad entry throws and so rejects the whole list, rather than returning a shorter one that
// looks complete.
std::vector<ModelInfo> models_from(const json& value)
{
    if (!value.is_array()) throw JsonError("a model list must be an array");
    std::vector<ModelInfo> models;
    for (const json& entry : value) models.push_back(model_from(entry));
    return models;
}

std::optional<json> read_json(const std::filesystem::path& path)
{
    std::string text;
    // A true result means the read failed, not that it worked.
    if (scrivlet::files::readRegularFile(path, text)) return std::nullopt;
    try {
        return parse_json_strict(text);
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// Only an absent member gives 0; one that is there with another type, null included, is an error.
double number_or_zero(const json& object, const char* name)
{
    const auto found = object.find(name);
    if (found == object.end()) return 0.0;
    if (!found->is_number()) throw JsonError(std::string("bad member ") + name);
    return found->get<double>();
}

}  // namespace

// A stamp later than `now`, as after the clock was set back, is never fresh: fetched at 1000,
// asked at 999, gives false. An age of exactly the lifetime has already expired.
bool is_fresh(std::int64_t fetched_at, std::int64_t now)
{
    return now >= fetched_at && now - fetched_at < cache_lifetime_seconds;
}

// Returns the first match, or null. The pointer leads into `list`, so it is no longer valid once
// the list changes or the cache is gone.
const ModelInfo* ModelListCache::find(std::string_view id) const
{
    for (const ModelInfo& model : list)
        if (model.id == id) return &model;
    return nullptr;
}

std::filesystem::path prices_path(const std::filesystem::path& config_dir) { return config_dir / "prices.json"; }
std::filesystem::path models_path(const std::filesystem::path& config_dir) { return config_dir / "models.json"; }

// Absent members keep their defaults, so a file that lacks some of them still loads. A member that
// is there with a wrong type or range voids the whole cache.
std::optional<PriceCache> read_price_cache(const std::filesystem::path& path)
{
    const std::optional<json> root = read_json(path);
    if (!root || !root->is_object()) return std::nullopt;
    try {
        PriceCache cache;
        if (const auto at = root->find("fetched_at"); at != root->end()) {
            if (!at->is_number_integer() || (at->is_number_unsigned() && at->get<std::uint64_t>() > INT64_MAX))
                return std::nullopt;
            cache.fetched_at = at->get<std::int64_t>();
        }
        if (const auto choice = root->find("choice"); choice != root->end() && !choice->is_null())
            cache.choice = model_from(*choice);
        if (const auto found = root->find("candidates"); found != root->end()) cache.candidates = models_from(*found);
        cache.blend_input_weight = number_or_zero(*root, "blend_input_weight");
        cache.blend_output_weight = number_or_zero(*root, "blend_output_weight");
        if (const auto rule = root->find("rule"); rule != root->end()) {
            // The range check comes before the cast because 4294967297 would be cut to 1 and pass
            // for another rule.
            if (!rule->is_number_unsigned() || rule->get<std::uint64_t>() > UINT32_MAX) return std::nullopt;
            cache.rule = rule->get<std::uint32_t>();
        }
        return cache;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void write_price_cache(const std::filesystem::path& path, const PriceCache& cache)
{
    ordered_json out = ordered_json::object();
    out["fetched_at"] = cache.fetched_at;
    // No choice is written as null, which read_price_cache reads back as no choice.
    out["choice"] = cache.choice ? model_json<ordered_json>(*cache.choice) : ordered_json();
    out["candidates"] = ordered_json::array();
    for (const ModelInfo& model : cache.candidates) out["candidates"].push_back(model_json<ordered_json>(model));
    out["blend_input_weight"] = cache.blend_input_weight;
    out["blend_output_weight"] = cache.blend_output_weight;
    out["rule"] = cache.rule;
    // `replace` puts a substitute character in place of invalid UTF-8, such as in a model name.
    // The default handler would throw a library exception, which fetch_list's catch of AgendoError
    // doesn't cover.
    util::write_atomic(path, out.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

std::optional<ModelListCache> read_model_list(const std::filesystem::path& path)
{
    const std::optional<json> root = read_json(path);
    if (!root) return std::nullopt;
    try {
        // A bare array is accepted as a list without a fetch time.
        if (root->is_array()) return ModelListCache{models_from(*root), std::nullopt};
        // find on a value that isn't an object returns end(), so both look-ups may come before the
        // is_object test.
        const auto at = root->find("fetched_at");
        const auto list = root->find("list");
        if (!root->is_object() || at == root->end() || list == root->end() || !at->is_number_integer() ||
            (at->is_number_unsigned() && at->get<std::uint64_t>() > INT64_MAX))
            return std::nullopt;
        return ModelListCache{models_from(*list), at->get<std::int64_t>()};
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void write_model_list(const std::filesystem::path& path, const std::vector<ModelInfo>& list, std::int64_t fetched_at)
{
    // `list` starts as an explicit empty array, so a catalogue without models is saved as [] and
    // not as null, which models_from would refuse.
    json out = {{"fetched_at", fetched_at}, {"list", json::array()}};
    for (const ModelInfo& model : list) out["list"].push_back(model_json<json>(model));
    util::write_atomic(path, compact_json(out));
}

}  // namespace agendo::ai
