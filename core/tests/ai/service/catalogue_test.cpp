// The model catalogue, the automatic choice and the two caches.
#include "ai/service/ai_error.h"
#include "ai/service/catalogue.h"
#include "ai/service/model_list.h"
#include "ai/service/price_cache.h"
#include "fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace agendo;
using namespace agendo::ai;
using test::ScopedEnv;
using test::TempFolder;

namespace {

ModelInfo model(std::string id, std::int64_t created, double prompt, double completion)
{
    return {id, id, created, prompt, completion, 0, false, false};
}

const ModelInfo sonnet{"anthropic/claude-sonnet-5.5", "Claude Sonnet 5.5", 200, 0.000003, 0.000015, 200000, true, true};
const ModelInfo sol{"openai/gpt-6.1-sol", "GPT-6.1 Sol", 300, 0.00000125, 0.00001, 400000, true, false};

// A private configuration folder, the keyring off, no key and no mock.
class CatalogueTest : public testing::Test {
protected:
    TempFolder config;
    ScopedEnv config_dir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    ScopedEnv key{"OPENROUTER_API_KEY", std::nullopt};
    ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", std::nullopt};
    ScopedEnv clock{"AGENDO_SCOUTRY_NOW", "1772841600"};  // 2026-03-07
};

}  // namespace

TEST(Catalogue, ReadsTheServiceAnswer)
{
    const auto answer = nlohmann::json::parse(R"({"data":[
        {"id":"a/one","name":"One","created":1700000000,"context_length":8192,
         "pricing":{"prompt":"0.000001","completion":2e-6},
         "architecture":{"input_modalities":["text","image",3,"file"]}},
        {"name":"no id"},
        {"id":7},
        {"id":"b/two","created":-5,"context_length":-1,"pricing":{"prompt":"free","completion":null},
         "architecture":{"input_modalities":"image"}},
        {"id":"c/three","created":18446744073709551615,"pricing":{"prompt":"1e-6 "}}
    ]})");
    EXPECT_THAT(parse_models(answer),
                testing::ElementsAre(ModelInfo{"a/one", "One", 1700000000, 0.000001, 0.000002, 8192, true, true},
                                     ModelInfo{"b/two", "b/two", -5, 0, 0, 0, false, false},
                                     ModelInfo{"c/three", "c/three", 0, 0, 0, 0, false, false}));
    EXPECT_TRUE(parse_models(nlohmann::json::parse(R"({"data":{}})")).empty());
    EXPECT_TRUE(parse_models(nlohmann::json::parse("[]")).empty());
}

TEST(Catalogue, AutomaticChoice)
{
    struct Case {
        std::vector<ModelInfo> models;
        double input_weight, output_weight;
        std::optional<std::string> chosen;
    };
    const Case cases[] = {
        // The newest of each family; equal prices go to Claude.
        {{model("anthropic/claude-sonnet-5.5", 200, 2, 2), model("anthropic/claude-sonnet-5", 100, 1, 1),
          model("openai/gpt-6.1-sol", 50, 1, 1)},
         3, 1, "openai/gpt-6.1-sol"},
        {{model("anthropic/claude-sonnet-5", 100, 1, 1), model("openai/gpt-6.1-sol", 50, 1, 1)}, 3, 1,
         "anthropic/claude-sonnet-5"},
        // On equal creation times the later entry wins.
        {{model("anthropic/claude-sonnet-5", 100, 1, 1), model("anthropic/claude-sonnet-5.1", 100, 1, 1)}, 3, 1,
         "anthropic/claude-sonnet-5.1"},
        // Variants, previews and other families never count.
        {{model("openai/gpt-6.1-sol:online", 900, 0, 0), model("anthropic/claude-sonnet-6-preview", 900, 0, 0),
          model("openai/gpt-6.1-astra", 900, 0, 0), model("anthropic/claude-opus-5.5", 900, 0, 0),
          model("openai/gpt-6-sol", 1, 5, 5)},
         3, 1, "openai/gpt-6-sol"},
        {{model("anthropic/claude-opus-5.5", 900, 0, 0)}, 3, 1, std::nullopt},
        // The weights decide: Sol is cheaper for input, Claude for output.
        {{model("anthropic/claude-sonnet-5", 1, 4, 1), model("openai/gpt-6-sol", 1, 1, 5)}, 3, 1, "openai/gpt-6-sol"},
        {{model("anthropic/claude-sonnet-5", 1, 4, 1), model("openai/gpt-6-sol", 1, 1, 5)}, 1, 3,
         "anthropic/claude-sonnet-5"},
        // Weights that sum to zero fall back to the plain mean (2.5 against 3).
        {{model("anthropic/claude-sonnet-5", 1, 4, 2), model("openai/gpt-6-sol", 1, 1, 4)}, 0, 0, "openai/gpt-6-sol"},
        {{model("anthropic/claude-sonnet-5", 1, 4, 2), model("openai/gpt-6-sol", 1, 1, 4)}, 1, -1, "openai/gpt-6-sol"},
    };
    for (const Case& c : cases) {
        const auto chosen = choose_auto(c.models, c.input_weight, c.output_weight);
        EXPECT_EQ(chosen ? std::optional(chosen->id) : std::nullopt, c.chosen) << c.models.front().id;
    }
    EXPECT_EQ(blended_price(model("m", 0, 0.000003, 0.000015), 3, 1), (3 * 0.000003 + 0.000015) / 4);
}

TEST(Catalogue, ExplanationWritesTheWeightsAsPlainDecimals)
{
    EXPECT_EQ(auto_explanation(3, 1),
              "Auto picks between the newest Claude Sonnet model and the newest OpenAI GPT Sol model on OpenRouter. It "
              "uses the one with the lower blended price per token, (3 × prompt price + 1 × completion price) / 4, and "
              "Claude when they cost the same. The choice is checked when a conversation starts, at most once every 24 "
              "hours. Pick a model in Settings › AI to use a larger one, such as Claude Opus.");
    EXPECT_THAT(auto_explanation(0.1, 0.00001), testing::HasSubstr("(0.1 × prompt price + 0.00001 × completion price) / 0.10001,"));
    EXPECT_THAT(auto_explanation(1e21, 2.5), testing::HasSubstr("(1000000000000000000000 × prompt price + 2.5 ×"));
}

TEST(Catalogue, DatesAndTheClock)
{
    const std::pair<std::int64_t, std::string> dates[] = {
        {0, "1970-01-01"},          {1772841600, "2026-03-07"},       {-1, "1969-12-31"},
        {-62167219200, "0000-01-01"}, {253402300799, "9999-12-31"},   {253402300800, "an unknown date"},
        {-377705116800, "-9999-01-01"}, {-377705116801, "an unknown date"},
    };
    for (const auto& [seconds, date] : dates) EXPECT_EQ(date_of(seconds), date) << seconds;

    const std::pair<std::optional<std::string>, std::optional<std::int64_t>> clocks[] = {
        {"1772841600", 1772841600}, {"+5", 5}, {"-86400", -86400}, {"", std::nullopt}, {"-", std::nullopt},
        {"+", std::nullopt},        {"soon", std::nullopt}, {"+-5", std::nullopt}, {"5 ", std::nullopt},
        {"99999999999999999999", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [value, fixed] : clocks) {
        const ScopedEnv env("AGENDO_SCOUTRY_NOW", value);
        if (fixed) EXPECT_EQ(now(), *fixed) << *value;
        else EXPECT_GT(now(), 1700000000) << value.value_or("unset");
    }
}

TEST_F(CatalogueTest, PriceCacheByteForByte)
{
    const PriceCache cache{1772841600, sonnet, {sonnet, sol}, 3.0, 1.0, auto_rule};
    write_price_cache(prices_path(config.path()), cache);
    const std::string sonnet_json = R"({
    "id": "anthropic/claude-sonnet-5.5",
    "name": "Claude Sonnet 5.5",
    "created": 200,
    "prompt_price": 3e-06,
    "completion_price": 1.5e-05,
    "context_length": 200000,
    "image_input": true,
    "file_input": true
  })";
    std::string candidate = sonnet_json;
    for (std::size_t at = 0; (at = candidate.find('\n', at)) != std::string::npos; at += 3) candidate.insert(at + 1, "  ");
    EXPECT_EQ(test::slurp(config.path() / "prices.json"),
              "{\n  \"fetched_at\": 1772841600,\n  \"choice\": " + sonnet_json + ",\n  \"candidates\": [\n    " + candidate +
                  ",\n    {\n      \"id\": \"openai/gpt-6.1-sol\",\n      \"name\": \"GPT-6.1 Sol\",\n      \"created\": 300,\n"
                  "      \"prompt_price\": 1.25e-06,\n      \"completion_price\": 1e-05,\n      \"context_length\": 400000,\n"
                  "      \"image_input\": true,\n      \"file_input\": false\n    }\n  ],\n"
                  "  \"blend_input_weight\": 3.0,\n  \"blend_output_weight\": 1.0,\n  \"rule\": 2\n}");
    EXPECT_EQ(read_price_cache(prices_path(config.path())), cache);

    write_price_cache(prices_path(config.path()), PriceCache{5, std::nullopt, {}, 0, 0, 2});
    EXPECT_EQ(test::slurp(config.path() / "prices.json"),
              "{\n  \"fetched_at\": 5,\n  \"choice\": null,\n  \"candidates\": [],\n  \"blend_input_weight\": 0.0,\n"
              "  \"blend_output_weight\": 0.0,\n  \"rule\": 2\n}");
}

TEST_F(CatalogueTest, PriceCacheReading)
{
    struct Case {
        std::string text;
        std::optional<PriceCache> expected;
    };
    const Case cases[] = {
        {"{}", PriceCache{}},
        {R"({"rule":1,"fetched_at":9,"extra":[]})", PriceCache{9, std::nullopt, {}, 0, 0, 1}},
        {R"({"rule":2,"rule":2})", std::nullopt},
        {R"({"choice":{"id":"a","name":"a","created":1,"prompt_price":0,"completion_price":0,"context_length":0,"image_input":false}})",
         std::nullopt},
        {R"({"fetched_at":"9"})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases) {
        config.put("prices.json", c.text);
        EXPECT_EQ(read_price_cache(prices_path(config.path())), c.expected) << c.text;
    }
    EXPECT_EQ(read_price_cache(config.path() / "missing.json"), std::nullopt);

    const PriceCache fresh{1000, sonnet, {}, 3, 1, 2};
    EXPECT_TRUE(fresh.is_fresh(1000 + 86399));
    EXPECT_FALSE(fresh.is_fresh(1000 + 86400));
    EXPECT_FALSE(fresh.is_fresh(999));
    EXPECT_FALSE((PriceCache{1000, sonnet, {}, 3, 1, 1}.is_fresh(1000)));
}

TEST_F(CatalogueTest, ModelListCache)
{
    write_model_list(models_path(config.path()), {sol}, 1772841600);
    EXPECT_EQ(test::slurp(config.path() / "models.json"),
              R"({"fetched_at":1772841600,"list":[{"completion_price":1e-05,"context_length":400000,"created":300,)"
              R"("file_input":false,"id":"openai/gpt-6.1-sol","image_input":true,"name":"GPT-6.1 Sol","prompt_price":1.25e-06}]})");
    const auto cached = read_model_list(models_path(config.path()));
    ASSERT_TRUE(cached);
    EXPECT_THAT(cached->list, testing::ElementsAre(sol));
    EXPECT_TRUE(cached->is_fresh(1772841600 + 86399));
    EXPECT_EQ(cached->find("openai/gpt-6.1-sol"), &cached->list[0]);
    EXPECT_EQ(cached->find("openai/gpt-6.1-Sol"), nullptr);

    // An old bare array is used for look-ups but is never fresh.
    config.put("models.json", R"([{"completion_price":0,"context_length":0,"created":0,"file_input":false,"id":"x","image_input":false,"name":"x","prompt_price":0}])");
    const auto bare = read_model_list(models_path(config.path()));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->list.size(), 1u);
    EXPECT_FALSE(bare->is_fresh(0));
    for (const char* broken : {R"({"list":[]})", R"({"fetched_at":1,"list":[{"id":"x"}]})", "[1]"}) {
        config.put("models.json", broken);
        EXPECT_EQ(read_model_list(models_path(config.path())), std::nullopt) << broken;
    }
}

TEST_F(CatalogueTest, TheMockFetchWritesBothCaches)
{
    const std::string answer = R"({"data":[
        {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":200,"context_length":200000,
         "pricing":{"prompt":"0.000003","completion":"0.000015"},"architecture":{"input_modalities":["text","image","file"]}},
        {"id":"openai/gpt-6.1-sol","name":"GPT-6.1 Sol","created":300,"context_length":400000,
         "pricing":{"prompt":"0.00000125","completion":"0.00001"},"architecture":{"input_modalities":["image"]}}]})";
    const Provider provider = Provider::mock(parse_mock_script(R"({"models":)" + answer + "}"));
    EXPECT_THAT(fetch_list(provider, config.path(), 3, 1, 1772841600), testing::ElementsAre(sonnet, sol));
    EXPECT_EQ(provider.models_fetches(), 1u);
    // Sol blends to 3.4375e-6 per token against Sonnet's 6e-6.
    EXPECT_EQ(read_price_cache(prices_path(config.path())), (PriceCache{1772841600, sol, {sonnet, sol}, 3, 1, 2}));
    EXPECT_EQ(read_model_list(models_path(config.path()))->fetched_at, 1772841600);

    // The settings pane's list comes from the fresh cache until it is a day old.
    config.put("mock.json", R"({"models":{"data":[{"id":"new/model"}]}})");
    const ScopedEnv script("AGENDO_SCOUTRY_AI_MOCK", (config.path() / "mock.json").string());
    {
        const ScopedEnv later("AGENDO_SCOUTRY_NOW", std::to_string(1772841600 + 86399));
        EXPECT_THAT(fetch_model_list(), testing::ElementsAre(sonnet, sol));
    }
    const ScopedEnv day_later("AGENDO_SCOUTRY_NOW", std::to_string(1772841600 + 86400));
    EXPECT_THAT(fetch_model_list(), testing::ElementsAre(ModelInfo{"new/model", "new/model", 0, 0, 0, 0, false, false}));
    EXPECT_EQ(read_model_list(models_path(config.path()))->fetched_at, 1772841600 + 86400);

    config.put("mock.json", "{}");
    config.put("models.json", "stale");
    EXPECT_EQ(test::caught([] { fetch_model_list(); }).msg(), "The mock script has no model list.");
}

TEST_F(CatalogueTest, KeyTest)
{
    EXPECT_EQ(test::caught([] { test_api_key("  "); }).msg(),
              "The assistant needs an OpenRouter API key. Create one at https://openrouter.ai/settings/keys and paste it "
              "in Settings › AI. Everything except the AI works without a key.");
    config.put("mock.json", "{}");
    const ScopedEnv script("AGENDO_SCOUTRY_AI_MOCK", (config.path() / "mock.json").string());
    EXPECT_EQ(test_api_key(std::nullopt), (KeyInfo{"mock key", 10.0, 0.0, false}));
}
