// The service's model catalogue and the automatic model choice ("Auto"): the
// cheaper, by blended price, of the newest Claude Sonnet model and the newest
// OpenAI GPT Sol model.
#pragma once

#include "ai/records.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace agendo::ai {

// The models of a `/models` answer (its `data` array), in order. Entries
// without a string id are skipped; prices may come as strings or numbers.
std::vector<ModelInfo> parse_models(const nlohmann::json& answer);

// US dollars per token: (wi × prompt + wo × completion) / (wi + wo), or the
// plain mean when the weights don't sum to more than 0.
double blended_price(const ModelInfo& model, double input_weight, double output_weight);

struct Candidates {
    std::optional<ModelInfo> claude;
    std::optional<ModelInfo> gpt_sol;
};

// The newest (largest `created`; the later entry on a tie) of each family.
// Variants (an id with a colon) and ids ending in "-preview" never count.
Candidates candidates(const std::vector<ModelInfo>& models);

// The GPT Sol candidate only when it is strictly cheaper, else Claude; the
// one there is when only one exists.
std::optional<ModelInfo> choose_auto(const std::vector<ModelInfo>& models, double input_weight, double output_weight);

// The header's tooltip on the automatic rule, with the weights written as
// the shortest plain decimals ("3", "0.25", never an exponent).
std::string auto_explanation(double input_weight, double output_weight);

// Unix seconds: AGENDO_SCOUTRY_NOW when it is a decimal integer (an optional
// sign, digits, fits 64 bits), else the system clock (0 before 1970).
std::int64_t now();

// The UTC date YYYY-MM-DD of Unix seconds (year zero-padded to four digits),
// or "an unknown date" outside the years -9999 to 9999.
std::string date_of(std::int64_t seconds);

}  // namespace agendo::ai
