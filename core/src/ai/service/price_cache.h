// The two model caches in the configuration folder, fresh for 24 hours:
// `prices.json` holds the automatic choice with its candidates and weights
// (pretty-printed, keys in a fixed order, for people to read), `models.json`
// the whole catalogue (compact, keys sorted). Both are replaced atomically;
// an unreadable or invalid cache reads as none.
#pragma once

#include "ai/records.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

// The version of the automatic rule; a price cache of another rule is ignored.
inline constexpr std::uint32_t auto_rule = 2;
inline constexpr std::int64_t cache_lifetime_seconds = 86'400;

// At most 86,399 seconds old at `now`; never when fetched in the future.
bool is_fresh(std::int64_t fetched_at, std::int64_t now);

struct PriceCache {
    std::int64_t fetched_at = 0;  // Unix seconds
    std::optional<ModelInfo> choice;
    std::vector<ModelInfo> candidates;  // the Claude one first, then the GPT Sol one; absent ones left out
    double blend_input_weight = 0.0;    // the weights `choice` was made with
    double blend_output_weight = 0.0;
    std::uint32_t rule = 0;

    // Fresh and of the current rule; the stored weights aren't compared with the settings.
    bool is_fresh(std::int64_t now) const { return rule == auto_rule && ai::is_fresh(fetched_at, now); }
    bool operator==(const PriceCache&) const = default;
};

struct ModelListCache {
    std::vector<ModelInfo> list;
    std::optional<std::int64_t> fetched_at;  // none for an old bare-array file, which is never fresh

    // The first model whose id equals `id` byte for byte.
    const ModelInfo* find(std::string_view id) const;
    bool is_fresh(std::int64_t now) const { return fetched_at && ai::is_fresh(*fetched_at, now); }
};

std::filesystem::path prices_path(const std::filesystem::path& config_dir);  // prices.json
std::filesystem::path models_path(const std::filesystem::path& config_dir);  // models.json

std::optional<PriceCache> read_price_cache(const std::filesystem::path& path);
// Throws AgendoError (Io).
void write_price_cache(const std::filesystem::path& path, const PriceCache& cache);

std::optional<ModelListCache> read_model_list(const std::filesystem::path& path);
// Throws AgendoError (Io).
void write_model_list(const std::filesystem::path& path, const std::vector<ModelInfo>& list, std::int64_t fetched_at);

}  // namespace agendo::ai
