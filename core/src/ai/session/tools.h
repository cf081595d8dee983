// The tools the model may call during a run: reading the repo and the current
// item's attachments, proposing changes into the staging, asking the user.
// They never write to disk and never fail their caller: every problem is a
// text for the model, which may correct itself.
#pragma once

#include "ai/records.h"
#include "ai/review/staging.h"
#include "ai/runs/tool_loop.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace agendo {
class AgendoRepo;
}

namespace agendo::ai::tools {

struct ToolContext {
    std::optional<std::string> context;  // repo-relative Markdown path of the current item or spec
    const AgendoRepo& repo;
    std::filesystem::path root;  // canonical
    Staging& staging;
    bool image_input = false;
    bool file_input = false;
};

using ai::ToolOutput;

// The questions of `ask_user`, for the tool loop to put to the user.
using ToolResult = std::variant<ToolOutput, std::vector<AskQuestion>>;

// The definitions sent with every chat request, always the same.
const nlohmann::json& definitions();

// The activity line the user sees for a call.
std::string summary(std::string_view name, const nlohmann::json& args);

ToolResult execute(ToolContext& context, std::string_view name, const nlohmann::json& args);

}  // namespace agendo::ai::tools
