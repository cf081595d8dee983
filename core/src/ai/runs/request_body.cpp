/*
 * Builds the JSON body sent for one model turn and estimates the size of a conversation.
 * `request_body` puts the system prompt first, then passes each history message through
 * `adapt_message`, which rewrites a content array part by part with `adapt_part`. The changes are
 * made on copies, so the caller's history stays untouched. Before a model is chosen, messages go
 * out unadapted, with their `_name` members still in place.
 */
#include "ai/runs/request_body.h"

#include <fmt/format.h>

namespace agendo::ai {

namespace {

// `_name` wins over the file's own name; a part with neither as a string is called "attachment" in
// the notice.
std::string display_name(const nlohmann::json& part)
{
    if (const auto name = part.find("_name"); name != part.end() && name->is_string()) return name->get<std::string>();
    static const nlohmann::json::json_pointer filename("/file/filename");
    if (part.contains(filename) && part.at(filename).is_string()) return part.at(filename).get<std::string>();
    return "attachment";
}

nlohmann::json text_part(std::string text)
{
    return {{"type", "text"}, {"text", std::move(text)}};
}

nlohmann::json adapt_part(const nlohmann::json& part, const ModelInfo& model)
{
    if (!part.is_object()) return part;
    // A part without a string `type` skips both capability checks but still loses its `_name`.
    const auto type = part.find("type");
    const bool typed = type != part.end() && type->is_string();
    if (typed && *type == "file" && !model.file_input)
        return text_part(fmt::format("[file {} not sent: {} doesn't accept files]", display_name(part), model.id));
    if (typed && *type == "image_url" && !model.image_input)
        return text_part(fmt::format("[image {} not sent: {} doesn't accept images]", display_name(part), model.id));
    nlohmann::json sent = part;
    sent.erase("_name");
    return sent;
}

}  // namespace

nlohmann::json adapt_message(const nlohmann::json& message, const ModelInfo& model)
{
    const auto content = message.find("content");
    // Plain text content, or the null content of a turn that only called tools, has no parts to
    // adapt.
    if (content == message.end() || !content->is_array()) return message;
    nlohmann::json adapted = message;
    nlohmann::json& parts = adapted["content"];
    for (nlohmann::json& part : parts) part = adapt_part(part, model);
    return adapted;
}

nlohmann::json request_body(const ChatRequest& request)
{
    nlohmann::json messages = nlohmann::json::array();
    messages.push_back({{"role", "system"}, {"content", request.system_prompt}});
    for (const nlohmann::json& message : request.messages)
        messages.push_back(request.model ? adapt_message(message, *request.model) : message);

    nlohmann::json body = {
        {"model", request.model ? request.model->id : std::string()},
        {"messages", std::move(messages)},
        {"tools", request.tools},
        {"stream", true},
        {"usage", {{"include", true}}},
    };
    // Web search is the service's plugin, not a tool of ours.
    if (request.web_access) body["plugins"] = nlohmann::json::array({{{"id", "web"}}});
    return body;
}

std::uint64_t estimated_tokens(const std::string& system_prompt, const nlohmann::json& messages)
{
    std::uint64_t bytes = system_prompt.size();
    // The serialized size counts keys, quotes and embedded attachment data too. The division
    // rounds down: 4,003 bytes give 1,000 tokens.
    for (const nlohmann::json& message : messages) bytes += message.dump().size();
    return bytes / 4;
}

}  // namespace agendo::ai
