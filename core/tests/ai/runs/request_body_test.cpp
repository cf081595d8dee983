// The chat request body, the adaptation of attachment parts to the model,
// and the token estimate.
#include "ai/runs/request_body.h"

#include <gtest/gtest.h>

using namespace agendo;
using namespace agendo::ai;

namespace {

// This model and reads_all differ, apart from their names, just in the flags for images and files,
// so a different result comes from those flags.
const ModelInfo text_only{"text/only", "Text only", 0, 0, 0, 0, false, false};
const ModelInfo reads_all{"reads/all", "Reads all", 0, 0, 0, 0, true, true};

// The checks below go by position: 0 is text, 1 an image with the internal "_name", 2 a file with
// its own filename, and 3 an image without a name.
const nlohmann::json attachments = nlohmann::json::parse(R"({"role":"user","content":[
    {"type":"text","text":"Content of the attachments read above:"},
    {"type":"image_url","image_url":{"url":"data:image/png;base64,AA"},"_name":"screen.png"},
    {"type":"file","file":{"filename":"notes.pdf","file_data":"data:application/pdf;base64,AA"}},
    {"type":"image_url","image_url":{"url":"data:image/png;base64,AB"}}]})");

}  // namespace

TEST(RequestBody, CompactWithKeysInByteOrder)
{
    const std::optional<ModelInfo> model = text_only;
    const nlohmann::json history = nlohmann::json::array({{{"role", "user"}, {"content", "Hi"}}});
    const nlohmann::json tools = nlohmann::json::array({{{"type", "function"}, {"function", {{"name", "list_dir"}}}}});
    // The system prompt becomes the first message, ahead of the history. nlohmann::json keeps
    // object keys sorted, so the dumped text is the same each time and can be compared as a
    // string.
    EXPECT_EQ(request_body({model, "Be brief.", history, tools, true}).dump(),
              R"({"messages":[{"content":"Be brief.","role":"system"},{"content":"Hi","role":"user"}],)"
              R"("model":"text/only","plugins":[{"id":"web"}],"stream":true,)"
              R"("tools":[{"function":{"name":"list_dir"},"type":"function"}],"usage":{"include":true}})");
}

TEST(RequestBody, WebAccessOffSendsNoPlugins)
{
    const std::optional<ModelInfo> none;
    const nlohmann::json empty = nlohmann::json::array();
    // With no model chosen the id is sent as an empty string. Tools stay in the body as an empty
    // array, whereas plugins is left out altogether.
    const nlohmann::json body = request_body({none, "", empty, empty, false});
    EXPECT_FALSE(body.contains("plugins"));
    EXPECT_EQ(body.dump(), R"({"messages":[{"content":"","role":"system"}],"model":"","stream":true,"tools":[],"usage":{"include":true}})");
}

TEST(RequestBody, PartsTheModelCantReadBecomeText)
{
    // An image takes its name from "_name" and a file from its filename; one without a name is
    // called "attachment". Parts are replaced in place, so the positions stay the same.
    const nlohmann::json adapted = adapt_message(attachments, text_only);
    EXPECT_EQ(adapted["content"][1].dump(),
              R"({"text":"[image screen.png not sent: text/only doesn't accept images]","type":"text"})");
    EXPECT_EQ(adapted["content"][2].dump(),
              R"({"text":"[file notes.pdf not sent: text/only doesn't accept files]","type":"text"})");
    EXPECT_EQ(adapted["content"][3]["text"], "[image attachment not sent: text/only doesn't accept images]");

    // A model that reads them gets the stored parts again, without the internal name.
    const nlohmann::json sent = adapt_message(attachments, reads_all);
    // "_name" is for our own use and must not reach the service, so it is removed even when the
    // image is sent.
    EXPECT_EQ(sent["content"][1].dump(), R"({"image_url":{"url":"data:image/png;base64,AA"},"type":"image_url"})");
    EXPECT_EQ(sent["content"][2], attachments["content"][2]);

    // Before a model is chosen the history goes as stored.
    const std::optional<ModelInfo> none;
    // Without a model nothing is adapted, so "_name" is still present in the message compared
    // below.
    const nlohmann::json history = nlohmann::json::array({attachments});
    const nlohmann::json empty = nlohmann::json::array();
    EXPECT_EQ(request_body({none, "", history, empty, false})["messages"][1], attachments);
    // Content that is a plain string has no parts and passes through as it is.
    EXPECT_EQ(adapt_message({{"role", "user"}, {"content", "plain"}}, text_only).dump(), R"({"content":"plain","role":"user"})");
}

TEST(RequestBody, TokenEstimate)
{
    // Messages of 1,000 and 602 bytes of compact JSON after a 400-byte prompt.
    const auto message_of = [](std::size_t bytes) {
        // The size of the message around an empty content. Padding with 'x', which JSON doesn't
        // escape, makes the dump exactly `bytes` long. `bytes` must not be below the frame, or the
        // unsigned subtraction wraps round.
        const std::size_t frame = nlohmann::json({{"role", "user"}, {"content", ""}}).dump().size();
        return nlohmann::json({{"role", "user"}, {"content", std::string(bytes - frame, 'x')}});
    };
    const nlohmann::json history = nlohmann::json::array({message_of(1000), message_of(602)});
    // Checks the helper itself, since the estimate below depends on exact sizes.
    ASSERT_EQ(history[1].dump().size(), 602u);
    // Four bytes to a token, rounded down: (400 + 1000 + 602) / 4 = 500.5 gives 500. The history
    // array's own brackets and comma aren't counted; those three bytes would make it 501.
    EXPECT_EQ(estimated_tokens(std::string(400, 'p'), history), 500u);
    EXPECT_EQ(estimated_tokens("", nlohmann::json::array()), 0u);
    // Three bytes are less than one token and round down to 0.
    EXPECT_EQ(estimated_tokens("abc", nlohmann::json::array()), 0u);
}
