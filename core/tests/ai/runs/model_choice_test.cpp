// Choosing the conversation's model, its header, and switching models.
#include "ai/runs/model_choice.h"
#include "ai/service/ai_error.h"
#include "ai/service/catalogue.h"
#include "ai/service/price_cache.h"
#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
using namespace agendo::ai;
using test::ScopedEnv;
using test::TempFolder;

namespace {

// Midnight UTC exactly (20519 × 86,400 seconds), so march_7 + 86'399 is the last second of the
// same UTC day and march_7 + 86'400 the first of the next.
constexpr std::int64_t march_7 = 1772841600;  // 2026-03-07

// Prices are strings in dollars per token, as the parser must accept them. The GPT entry is both
// the newer (created 300 against 200) and the cheaper one, and it is the one Auto is expected to
// pick. It takes images but no files, while the Claude entry takes both.
const std::string catalogue = R"({"data":[
    {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":200,"context_length":200000,
     "pricing":{"prompt":"0.000003","completion":"0.000015"},"architecture":{"input_modalities":["text","image","file"]}},
    {"id":"openai/gpt-6.1-sol","name":"GPT-6.1 Sol","created":300,"context_length":400000,
     "pricing":{"prompt":"0.00000125","completion":"0.00001"},"architecture":{"input_modalities":["image"]}}]})";

// What the first catalogue entry has to parse to: the price strings become numbers, and the
// modalities become the two flags for images and files. Tests compare whole ModelInfo values, so a
// change to the entry above must be made here too.
const ModelInfo sonnet{"anthropic/claude-sonnet-5.5", "Claude Sonnet 5.5", 200, 0.000003, 0.000015, 200000, true, true};

// Leaves the other settings at their defaults and passes the model on untrimmed, so tests can
// check that stray spaces are handled by the code under test.
AiSettings with_model(std::string model)
{
    AiSettings settings;
    settings.model = std::move(model);
    return settings;
}

// GoogleTest builds a new fixture for each test, so each starts with its own config folder and
// with fetch counters that no other test has touched. Within a test, the folder is what carries a
// cached list from one provider to the next.
class ModelChoiceTest : public testing::Test {
protected:
    TempFolder config;
    // Must come after config, because members are initialised in declaration order and this one
    // reads the folder's path.
    ScopedEnv config_dir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    // The catalogue is already a complete JSON object, so it is spliced in unquoted as the value
    // of "models".
    const Provider listing = Provider::mock(parse_mock_script(R"({"models":)" + catalogue + "}"));
    const Provider unreachable = Provider::mock(parse_mock_script("{}"));  // no model list: the fetch fails

    // Selects as if the time were `at`. Calls that share the fixture's folder see each other's
    // cache, so passing a later time is how a test makes a cached list age.
    Selection select_at(const Provider& provider, std::int64_t at, const AiSettings& settings)
    {
        // Has to be alive when ai::now() is called on the next line; it ends with the function, so
        // one call's time doesn't leak into the next.
        const ScopedEnv clock("AGENDO_SCOUTRY_NOW", std::to_string(at));
        return select(provider, config.path(), ai::now(), settings);
    }
};

}  // namespace

TEST_F(ModelChoiceTest, TheAutomaticChoiceIsFetchedOncePerDay)
{
    const Selection first = select_at(listing, march_7, AiSettings{});
    EXPECT_EQ(first.model.id, "openai/gpt-6.1-sol");
    EXPECT_TRUE(first.header.auto_mode);
    EXPECT_EQ(first.header.cached_notice, std::nullopt);
    EXPECT_EQ(listing.models_fetches(), 1u);

    // One second short of a day the cached choice still holds, so the fetch count stays at 1.
    EXPECT_EQ(select_at(listing, march_7 + 86'399, AiSettings{}).model, first.model);
    EXPECT_EQ(listing.models_fetches(), 1u);

    // At exactly 86,400 seconds the choice has expired: the limit itself already counts as stale.
    select_at(listing, march_7 + 86'400, AiSettings{});
    EXPECT_EQ(listing.models_fetches(), 2u);
}

TEST_F(ModelChoiceTest, AStaleChoiceServesWhenTheServiceIsUnreachable)
{
    // Has to run before the listing provider fills the folder: with nothing cached, a failed fetch
    // has no fallback and surfaces as an exception.
    EXPECT_THROW(select_at(unreachable, march_7, AiSettings{}), AiError);

    select_at(listing, march_7, AiSettings{});
    // Three days on, the choice is long stale, but a failed fetch falls back on it instead of
    // throwing. The notice gives the day the choice was cached, March 7, and not the day of the
    // call, March 10.
    const Selection stale = select_at(unreachable, march_7 + 3 * 86'400, AiSettings{});
    EXPECT_EQ(stale.model.id, "openai/gpt-6.1-sol");
    EXPECT_EQ(stale.header.cached_notice, "Using cached model choice from 2026-03-07");
}

TEST_F(ModelChoiceTest, AutoWithoutCandidatesFails)
{
    // The list loads here but holds no id that Auto accepts, so the error kind is Other and not
    // Network.
    const Provider other = Provider::mock(parse_mock_script(R"({"models":{"data":[{"id":"meta/llama"}]}})"));
    // Caught by hand because both the kind and the message are checked; FAIL covers the path on
    // which nothing is thrown.
    try {
        select_at(other, march_7, AiSettings{});
        FAIL() << "no candidate was chosen";
    } catch (const AiError& error) {
        EXPECT_EQ(error.info().kind, AiErrorKind::Other);
        EXPECT_EQ(error.info().message, "OpenRouter lists no Claude Sonnet or GPT Sol model, so Auto can't pick one. "
                                        "Choose a model in Settings.");
    }
}

TEST_F(ModelChoiceTest, AFixedModel)
{
    // Found in the catalogue, then in the fresh cached list without a fetch.
    EXPECT_EQ(select_at(listing, march_7, with_model(" anthropic/claude-sonnet-5.5 ")).model, sonnet);
    EXPECT_EQ(listing.models_fetches(), 1u);
    // This provider can't fetch, so the details can only come from the list that the call before
    // left in the folder.
    const Selection cached = select_at(unreachable, march_7 + 60, with_model("anthropic/claude-sonnet-5.5"));
    EXPECT_EQ(cached.model, sonnet);
    // The blended price weighs input to output 3 to 1: $3 and $15 per million tokens give (3 × 3 +
    // 15) / 4 = 6.00. A fixed model's label has no "Auto" in front.
    EXPECT_EQ(cached.header.label, "anthropic/claude-sonnet-5.5 · $6.00 / M tokens (blended)");
    // A stale list still gives the details when the service can't be reached.
    EXPECT_EQ(select_at(unreachable, march_7 + 86'400, with_model("anthropic/claude-sonnet-5.5")).model, sonnet);

    // Unknown everywhere: a placeholder, with the reason a switch reports.
    const Selection unknown = select_at(listing, march_7, with_model("x/new-model"));
    // The placeholder repeats the id as its name, has zero prices and context length, and accepts
    // neither images nor files. select doesn't throw for a fixed model it can't find.
    EXPECT_EQ(unknown.model, (ModelInfo{"x/new-model", "x/new-model", 0, 0, 0, 0, false, false}));
    // With both prices at zero the label leaves the price out.
    EXPECT_EQ(unknown.header.label, "x/new-model");
    EXPECT_EQ(unknown.header.cached_notice,
              "Couldn't load details for x/new-model; prices and attachment support are unknown.");
    // The list was available and lacks the id. In the next check the list is a day old and the
    // fetch fails, so the reason is the fetch's own error instead.
    EXPECT_EQ(unknown.unavailable_reason, "OpenRouter's model list doesn't include it.");
    EXPECT_EQ(select_at(unreachable, march_7 + 86'400, with_model("x/new-model")).unavailable_reason,
              "The mock script has no model list.");
}

TEST(ModelHeader, LabelsAndKeys)
{
    // Default settings mean Auto, which puts the prefix before the id.
    EXPECT_EQ(header_for(sonnet, AiSettings{}, std::nullopt).label,
              "Auto · anthropic/claude-sonnet-5.5 · $6.00 / M tokens (blended)");
    EXPECT_EQ(header_for(sonnet, AiSettings{}, std::nullopt).blended_per_million, 6.0);
    // Zero prices give no blended price at all, rather than one of 0.
    const ModelInfo free{"free/model", "Free", 0, 0, 0, 0, false, false};
    const ModelHeader free_header = header_for(free, AiSettings{}, "a notice");
    EXPECT_EQ(free_header.label, "Auto · free/model");
    EXPECT_EQ(free_header.blended_per_million, std::nullopt);
    EXPECT_EQ(free_header.cached_notice, "a notice");
    // The 3 and 1 are the default input and output weights, the same ones that make the 6.0 above.
    EXPECT_EQ(free_header.explanation, auto_explanation(3, 1));

    // Keys are trimmed, and "auto" is matched whatever its case; an empty setting means the same.
    // Another id is only trimmed, so two settings that differ in spaces alone give one key.
    EXPECT_EQ(setting_key(with_model(" AUTO ")), "auto");
    EXPECT_EQ(setting_key(with_model("")), "auto");
    EXPECT_EQ(setting_key(with_model(" openai/gpt-6.1-sol\t")), "openai/gpt-6.1-sol");
    EXPECT_EQ(unchosen_label(AiSettings{}), "Auto · chosen when you send");
    EXPECT_EQ(unchosen_label(with_model(" x/y ")), "x/y");
}

TEST(ModelSwitch, WhatASavedSettingDoes)
{
    // Compared by key, so "Auto" equals the stored "auto" and both flags are ignored.
    EXPECT_EQ(setting_change("auto", with_model("Auto"), true, true), SettingChange::Unchanged);
    // With the first flag false the result is Cleared, even though the second is true. With the
    // first flag true, the second decides between waiting for the run to end and switching at
    // once.
    EXPECT_EQ(setting_change("auto", with_model("x/y"), false, true), SettingChange::Cleared);
    EXPECT_EQ(setting_change("auto", with_model("x/y"), true, true), SettingChange::SwitchAfterRun);
    EXPECT_EQ(setting_change("x/y", AiSettings{}, true, false), SettingChange::SwitchNow);
    EXPECT_EQ(cleared_event(with_model("x/y")), (AssistantEvent::ModelCleared{false, "x/y"}));
    EXPECT_EQ(switch_pending_notice(AiSettings{}), "Switching to Auto after this reply.");
    EXPECT_EQ(switch_pending_notice(with_model(" x/y ")), "Switching to x/y after this reply.");
}

TEST_F(ModelChoiceTest, SwitchOutcomes)
{
    // Kept for the whole test, so code that reads the clock itself agrees with the march_7 passed
    // as an argument.
    const ScopedEnv clock("AGENDO_SCOUTRY_NOW", std::to_string(march_7));
    // Nothing cached yet, so Auto has nothing to fall back on.
    const auto failed = select_for_switch(unreachable, config.path(), march_7, AiSettings{}, "old/id");
    // Unlike select, a failed switch comes back as a value and isn't thrown. The assertion stops
    // the test here, since std::get on the wrong alternative would throw.
    ASSERT_TRUE(std::holds_alternative<AiErrorInfo>(failed));
    // The kind of the underlying failure is kept; its message is wrapped between what was asked
    // for and the model the conversation stays on.
    EXPECT_EQ(std::get<AiErrorInfo>(failed).kind, AiErrorKind::Network);
    EXPECT_EQ(std::get<AiErrorInfo>(failed).message,
              "Couldn't switch to Auto: The mock script has no model list. The conversation stays on old/id.");

    // An id that select would answer with a placeholder is refused here, and the selection's
    // unavailable_reason becomes the middle of the message.
    const auto refused = select_for_switch(listing, config.path(), march_7, with_model("x/new-model"), "old/id");
    ASSERT_TRUE(std::holds_alternative<AiErrorInfo>(refused));
    EXPECT_EQ(std::get<AiErrorInfo>(refused).message, "Couldn't switch to x/new-model: OpenRouter's model list doesn't "
                                                      "include it. The conversation stays on old/id.");

    const auto to_sonnet = select_for_switch(listing, config.path(), march_7, with_model("anthropic/claude-sonnet-5.5"),
                                             "openai/gpt-6.1-sol");
    ASSERT_TRUE(std::holds_alternative<Selection>(to_sonnet));
    // Refers into to_sonnet, which therefore has to outlive the checks below.
    const Selection& selection = std::get<Selection>(to_sonnet);
    // 1,000 tokens fit the 200,000 context, so the notice is the short one. The new header comes
    // before it.
    EXPECT_EQ(switched_events(selection, "openai/gpt-6.1-sol", 1000),
              (std::vector<AssistantEvent>{{AssistantEvent::ModelSelected{selection.header}},
                                           {AssistantEvent::Notice{"Switched to anthropic/claude-sonnet-5.5."}}}));
    // 250,000 tokens exceed the 200,000 context: the switch still happens, but the notice adds a
    // warning with both numbers.
    EXPECT_EQ(switched_events(selection, "openai/gpt-6.1-sol", 250'000).back(),
              AssistantEvent{AssistantEvent::Notice{
                  "Switched to anthropic/claude-sonnet-5.5. This conversation (~250000 tokens) is longer than its "
                  "context window (200000); start a New Chat if requests fail."}});
    // From Auto to the id Auto had chosen: a new header, no switch notice.
    EXPECT_EQ(switched_events(selection, "anthropic/claude-sonnet-5.5", 1000).size(), 1u);
}
