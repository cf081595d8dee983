/*
 * Builds the list from one lambda that fills the fields the entries have in common; the two
 * entries that also need input modalities are made first and completed before they join the rest.
 */
#include "selftest/fixture_models.h"

namespace agendo::selftest {

nlohmann::json fixture_models()
{
    using nlohmann::json;
    const auto model = [](const char* id, const char* name, int created, const char* prompt, const char* completion) {
        return json{{"id", id}, {"name", name}, {"created", created}, {"pricing", {{"prompt", prompt}, {"completion", completion}}}};
    };
    json sonnet = model("anthropic/claude-sonnet-5.5", "Claude Sonnet 5.5", 300, "0.000003", "0.000015");
    sonnet["architecture"] = {{"input_modalities", {"text", "image", "file"}}};
    // $2 in and $12 out per million tokens: weighted 3 to 1 that is (3 × 2 + 12) / 4 = $4.50,
    // against (3 × 3 + 15) / 4 = $6.00 for the Sonnet above.
    json sol = model("openai/gpt-6.1-sol", "GPT 6.1 Sol", 310, "0.000002", "0.000012");
    sol["architecture"] = {{"input_modalities", {"text", "image"}}};
    return json{{"data",
                 {
                     sonnet,
                     model("anthropic/claude-sonnet-5", "Claude Sonnet 5", 200, "0.000001", "0.000001"),
                     sol,
                     model("openai/gpt-6.1-sol:online", "GPT 6.1 Sol online", 320, "0", "0"),
                     model("anthropic/claude-opus-5.5", "Claude Opus 5.5", 330, "0.0000001", "0.0000001"),
                     model("openai/gpt-6.1-astra", "GPT 6.1 Astra", 340, "0.0000001", "0.0000001"),
                 }}};
}

}  // namespace agendo::selftest
