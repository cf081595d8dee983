/*
 * Turns the model setting into a concrete model and the header shown for it. Both modes try a
 * fresh cache first, then a fetch, then older cached data; at the end fixed mode falls back to a
 * placeholder while automatic mode throws. When the setting changes, `setting_change` compares
 * keys to decide what happens, `select_for_switch` runs the same selection but returns failures as
 * values, and `switched_events` reports the result.
 */
#include "ai/runs/model_choice.h"

#include "ai/service/ai_error.h"
#include "ai/service/catalogue.h"
#include "ai/service/model_list.h"
#include "ai/service/price_cache.h"
#include "base/text.h"

#include <fmt/format.h>

namespace agendo::ai {

namespace {

ModelInfo placeholder(const std::string& id)
{
    ModelInfo model;
    model.id = id;
    model.name = id;
    return model;
}

Selection fixed_selection(const Provider& provider, const std::filesystem::path& config_dir, std::int64_t now,
                          const AiSettings& settings)
{
    const std::string wanted(text::trim(settings.model));
    const std::optional<ModelListCache> cached = read_model_list(models_path(config_dir));
    // Kept past the fetch, because it is also the fallback when the fetch fails or its list lacks
    // the id.
    const ModelInfo* from_cache = cached ? cached->find(wanted) : nullptr;
    // A fresh list without the id doesn't settle the matter: the fetch below still runs, so a
    // model added since then can be found.
    if (from_cache && cached->is_fresh(now)) return {*from_cache, header_for(*from_cache, settings, std::nullopt), {}};

    // Stays unset when the fetch works but doesn't list the model; that decides which reason is
    // given at the end.
    std::optional<std::string> fetch_error;
    try {
        const std::vector<ModelInfo> fetched =
            fetch_list(provider, config_dir, settings.blend_input_weight, settings.blend_output_weight, now);
        for (const ModelInfo& model : fetched)
            if (model.id == wanted) return {model, header_for(model, settings, std::nullopt), {}};
    } catch (const AiError& error) {
        fetch_error = error.info().message;
    }
    // A stale list still knows the model's prices and inputs.
    if (from_cache) return {*from_cache, header_for(*from_cache, settings, std::nullopt), {}};
    const ModelInfo model = placeholder(wanted);
    // The header notice lets a run go on with a warning, while the third field is what makes
    // `select_for_switch` refuse the model.
    return {model,
            header_for(model, settings,
                       fmt::format("Couldn't load details for {}; prices and attachment support are unknown.", wanted)),
            fetch_error.value_or("OpenRouter's model list doesn't include it.")};
}

Selection auto_selection(const Provider& provider, const std::filesystem::path& config_dir, std::int64_t now,
                         const AiSettings& settings)
{
    const std::optional<PriceCache> cache = read_price_cache(prices_path(config_dir));
    // A choice made under another rule is ignored altogether, both as a fresh answer and as a
    // fallback after a failed fetch.
    const bool usable_cache = cache && cache->rule == auto_rule && cache->choice;
    if (usable_cache && cache->is_fresh(now)) return {*cache->choice, header_for(*cache->choice, settings, std::nullopt), {}};

    std::optional<ModelInfo> choice;
    try {
        const std::vector<ModelInfo> fetched =
            fetch_list(provider, config_dir, settings.blend_input_weight, settings.blend_output_weight, now);
        choice = choose_auto(fetched, settings.blend_input_weight, settings.blend_output_weight);
    } catch (const AiError&) {
        // With nothing to fall back on, the fetch's own error goes to the caller unchanged.
        if (!usable_cache) throw;
        return {*cache->choice,
                header_for(*cache->choice, settings,
                           fmt::format("Using cached model choice from {}", date_of(cache->fetched_at))),
                {}};
    }
    // Only a failed fetch falls back to the cache. A fetched list with no match ends here, even
    // when an older choice is cached.
    if (!choice)
        throw AiError(ai_error(AiErrorKind::Other, "OpenRouter lists no Claude Sonnet or GPT Sol model, so Auto can't "
                                                   "pick one. Choose a model in Settings."));
    return {*choice, header_for(*choice, settings, std::nullopt), {}};
}

std::string shown_name(const AiSettings& settings)
{
    return settings.is_auto() ? "Auto" : setting_key(settings);
}

}  // namespace

Selection select(const Provider& provider, const std::filesystem::path& config_dir, std::int64_t now,
                 const AiSettings& settings)
{
    return settings.is_auto() ? auto_selection(provider, config_dir, now, settings)
                              : fixed_selection(provider, config_dir, now, settings);
}

ModelHeader header_for(const ModelInfo& model, const AiSettings& settings, std::optional<std::string> notice)
{
    ModelHeader header;
    header.auto_mode = settings.is_auto();
    header.model_id = model.id;
    header.model_name = model.name;
    std::string price_text;
    // One positive price is enough. With both at zero the label has no price and
    // `blended_per_million` stays unset.
    if (model.prompt_price > 0 || model.completion_price > 0) {
        // Prices are per token: a blended 0.000003 becomes 3.0 and shows as "$3.00 / M tokens".
        header.blended_per_million =
            blended_price(model, settings.blend_input_weight, settings.blend_output_weight) * 1'000'000;
        price_text = fmt::format(" · ${:.2f} / M tokens (blended)", *header.blended_per_million);
    }
    header.label = (header.auto_mode ? "Auto · " : "") + model.id + price_text;
    header.explanation = auto_explanation(settings.blend_input_weight, settings.blend_output_weight);
    header.image_input = model.image_input;
    header.file_input = model.file_input;
    header.cached_notice = std::move(notice);
    return header;
}

std::string setting_key(const AiSettings& settings)
{
    // Trimmed just as in `fixed_selection`, so stray spaces around an id don't count as a new
    // setting.
    return settings.is_auto() ? "auto" : std::string(text::trim(settings.model));
}

std::string unchosen_label(const AiSettings& settings)
{
    return settings.is_auto() ? "Auto · chosen when you send" : setting_key(settings);
}

std::string auto_model_explanation()
{
    const AiSettings settings = settings::load_ai_settings();
    return auto_explanation(settings.blend_input_weight, settings.blend_output_weight);
}

SettingChange setting_change(std::string_view conversation_key, const AiSettings& settings, bool model_chosen,
                             bool running)
{
    // Compared first, so saving the same setting is `Unchanged` even without a model or during a
    // run. The key holds only the mode or the id, so new blend weights alone are `Unchanged` too.
    if (conversation_key == setting_key(settings)) return SettingChange::Unchanged;
    // Tested before `running`: without a chosen model there is nothing to switch from.
    if (!model_chosen) return SettingChange::Cleared;
    return running ? SettingChange::SwitchAfterRun : SettingChange::SwitchNow;
}

AssistantEvent::ModelCleared cleared_event(const AiSettings& settings)
{
    return {settings.is_auto(), unchosen_label(settings)};
}

std::string switch_pending_notice(const AiSettings& settings)
{
    return fmt::format("Switching to {} after this reply.", shown_name(settings));
}

std::variant<Selection, AiErrorInfo> select_for_switch(const Provider& provider,
                                                       const std::filesystem::path& config_dir, std::int64_t now,
                                                       const AiSettings& settings, std::string_view old_id)
{
    const auto refusal = [&](AiErrorKind kind, std::string_view why) {
        // `why` is placed as a whole sentence and must bring its own full stop.
        return ai_error(kind, fmt::format("Couldn't switch to {}: {} The conversation stays on {}.",
                                          shown_name(settings), why, old_id));
    };
    try {
        Selection selection = select(provider, config_dir, now, settings);
        // `select` returns normally for an unlisted id, so the refusal has to be made here; there
        // is no caught error to take a kind from.
        if (selection.unavailable_reason) return refusal(AiErrorKind::Other, *selection.unavailable_reason);
        return selection;
    } catch (const AiError& error) {
        // The original kind is kept, and only the message is reworded.
        return refusal(error.info().kind, error.info().message);
    }
}

std::vector<AssistantEvent> switched_events(const Selection& selection, std::string_view old_id,
                                            std::uint64_t estimated_tokens)
{
    std::vector<AssistantEvent> events;
    // The cache notice comes before the new header, and the "Switched" message comes last.
    if (selection.header.cached_notice) events.push_back({AssistantEvent::Notice{*selection.header.cached_notice}});
    events.push_back({AssistantEvent::ModelSelected{selection.header}});
    // Automatic mode may pick the model already in use. The header is still sent, but no switch is
    // announced.
    if (selection.model.id != old_id) {
        const std::uint64_t window = selection.model.context_length;
        // A window of 0 gives no length warning. With a window of 128,000, an estimate of 150,000
        // warns and one of exactly 128,000 doesn't.
        events.push_back({AssistantEvent::Notice{
            window != 0 && estimated_tokens > window
                ? fmt::format("Switched to {}. This conversation (~{} tokens) is longer than its context window ({}); "
                              "start a New Chat if requests fail.",
                              selection.model.id, estimated_tokens, window)
                : fmt::format("Switched to {}.", selection.model.id)}});
    }
    return events;
}

}  // namespace agendo::ai
