// Steps 8 to 10 drive the assistant session and its model choice, which this
// build doesn't hold yet. Step 9 checks what the catalogue can already show
// against the mock service; each step then fails with what is missing rather
// than passing untested.
#include "ai/service/catalogue.h"
#include "ai/service/provider.h"
#include "selftest/fixture_models.h"
#include "selftest/scenario.h"

#include <fmt/format.h>

#include <cmath>

namespace agendo::selftest {

namespace {

constexpr const char* no_session = "the assistant session isn't in this build yet";

}  // namespace

void mock_ai_run(Ctx&)
{
    throw StepFailure(no_session);
}

void auto_model_choice(Ctx&)
{
    ai::MockScript script;
    script.models = fixture_models();
    const ai::Provider mock = ai::Provider::mock(std::move(script));
    const std::optional<ModelInfo> choice = ai::choose_auto(ai::parse_models(mock.models()), 3, 1);
    const std::string id = choice ? choice->id : "nothing";
    check(id == "openai/gpt-6.1-sol", "auto picked " + id);
    const double per_million = ai::blended_price(*choice, 3, 1) * 1e6;
    check(std::abs(per_million - 4.5) < 1e-9, fmt::format("the blended price is ${:.2f} / M tokens, expected $4.50", per_million));
    check(mock.models_fetches() == 1, "the model list wasn't fetched once");
    throw StepFailure("the model choice with its 24-hour price cache isn't in this build yet");
}

void web_toggle_off(Ctx&)
{
    throw StepFailure(no_session);
}

}  // namespace agendo::selftest
