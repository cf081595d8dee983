/*
 * Gets the model list and key information through a Provider. model_list answers from the cache
 * file while that is fresh and otherwise calls fetch_list, which also rewrites both cache files.
 * fetch_model_list and test_api_key wrap the two inner calls and only change the type of the
 * error.
 */
#include "ai/service/model_list.h"

#include "ai/service/ai_error.h"
#include "ai/service/catalogue.h"
#include "ai/service/price_cache.h"
#include "base/error.h"
#include "base/text.h"
#include "settings/settings.h"

#include <fmt/format.h>

namespace agendo::ai {

std::vector<ModelInfo> fetch_list(const Provider& provider, const std::filesystem::path& config_dir,
                                  double input_weight, double output_weight, std::int64_t now)
{
    // Comes before any write, so when the request fails both cache files stay as they were.
    std::vector<ModelInfo> list = parse_models(provider.models());
    const Candidates found = candidates(list);
    PriceCache prices{now, choose_auto(list, input_weight, output_weight), {}, input_weight, output_weight, auto_rule};
    // Holds none, one or two models, with Claude first.
    if (found.claude) prices.candidates.push_back(*found.claude);
    if (found.gpt_sol) prices.candidates.push_back(*found.gpt_sol);
    // The caches only save a request next time: a folder that can't be written costs nothing more.
    try {
        write_price_cache(prices_path(config_dir), prices);
    } catch (const AgendoError&) {
    }
    // Has its own try, so a failed price cache doesn't keep the model list from being written.
    try {
        write_model_list(models_path(config_dir), list, now);
    } catch (const AgendoError&) {
    }
    return list;
}

std::vector<ModelInfo> model_list()
{
    const Provider provider = Provider::from_env();
    const AiSettings settings = settings::load_ai_settings();
    // Taken once, before the request, so the freshness test and the new stamp use the same time.
    const std::int64_t at = now();
    const std::filesystem::path dir = settings::config_dir();
    if (auto cached = read_model_list(models_path(dir)); cached && cached->is_fresh(at)) return std::move(cached->list);
    return fetch_list(provider, dir, settings.blend_input_weight, settings.blend_output_weight, at);
}

KeyInfo test_key(const std::optional<std::string>& key)
{
    const Provider provider = Provider::from_env();
    // A key of nothing but spaces trims to empty and is treated as not given. The order is the
    // given key, then a placeholder for the mock, then the stored key.
    std::string chosen = key ? std::string(text::trim(*key)) : std::string();
    if (chosen.empty() && provider.is_mock()) chosen = "mock";
    if (chosen.empty()) {
        const auto stored = settings::api_key();
        if (!stored)
            throw AiError(ai_error(AiErrorKind::NoKey,
                                   fmt::format("The assistant needs an OpenRouter API key. Create one at {} and paste "
                                               "it in Settings › AI. Everything except the AI works without a key.",
                                               keys_page)));
        chosen = stored->first;
    }
    return provider.key_info(chosen);
}

std::vector<ModelInfo> fetch_model_list()
{
    try {
        return model_list();
    } catch (const AiError& error) {
        // Only AiError is converted; other exceptions, such as those from the settings, pass
        // through as they are.
        throw AgendoError::invalid(error.info().message);
    }
}

KeyInfo test_api_key(const std::optional<std::string>& key)
{
    try {
        return test_key(key);
    } catch (const AiError& error) {
        throw AgendoError::invalid(error.info().message);
    }
}

}  // namespace agendo::ai
