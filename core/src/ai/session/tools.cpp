/*
 * Builds the JSON function list offered to the model, and runs a call by comparing its name with
 * the known ones. The names in the list and in the dispatch have to agree, because a name the
 * dispatch doesn't know ends in a failure. Exceptions raised under a call are caught at the outer
 * entry point and become text, which the model reads as the result. The questions for the user are
 * checked here and come back as the other alternative of the result type. The activity line is
 * worked out separately from the same name and arguments, and needs no run.
 */
#include "ai/session/tools.h"

#include "ai/session/tool_kit.h"
#include "base/error.h"
#include "base/text.h"

#include <fmt/format.h>

namespace agendo::ai::tools {

namespace {

using json = nlohmann::json;

// nlohmann reads a braced list as an object when each element is a pair starting with a string,
// else as an array. So {{"path", string}} arrives here as an object of properties, and {"path",
// "content"} as an array of required names. Properties left out of `required`, such as `offset`,
// are optional.
json tool(std::string_view name, std::string_view description, json properties, json required)
{
    return {{"type", "function"},
            {"function",
             {{"name", name},
              {"description", description},
              {"parameters", {{"type", "object"}, {"properties", std::move(properties)}, {"required", std::move(required)}}}}}};
}

json of_type(std::string_view type) { return {{"type", type}}; }

json build_definitions()
{
    const auto string = of_type("string");
    // The item counts in the schema only inform the model; ask_user checks what really arrives.
    const json question = {{"type", "object"},
                           {"properties",
                            {{"question", string},
                             {"options", {{"type", "array"}, {"minItems", 2}, {"maxItems", 4}, {"items", string}}}}},
                           {"required", {"question", "options"}}};
    return json::array({
        tool("list_dir", "List a directory inside the repo (respects .gitignore). Use \"\" or \".\" for the repo root.",
             {{"path", string}}, {"path"}),
        tool("read_file",
             "Read a text file inside the repo, up to 2000 lines per call. offset is the first line (1-based).",
             {{"path", string}, {"offset", of_type("integer")}, {"limit", of_type("integer")}}, {"path"}),
        tool("search",
             "Regex search of file contents inside the repo (at most 200 matches). path limits it to a folder; glob "
             "filters file names, for example \"*.rs\".",
             {{"pattern", string}, {"path", string}, {"glob", string}}, {"pattern"}),
        tool("read_attachment",
             "Read an attachment of the current item or spec, for example \"attachments/report.pdf\" or "
             "\"images/screen.png\". For a file inside a zip attachment use \"attachments/logs.zip!folder/file.txt\".",
             {{"path", string}}, {"path"}),
        tool("write_file",
             "Propose the full new content of an item (a .md file in an agendo folder) or a spec.md. Nothing is "
             "written until the user accepts it in the review.",
             {{"path", string}, {"content", string}}, {"path", "content"}),
        tool("edit_file",
             "Propose replacing one exact occurrence of `old` with `new` in an item or spec.md. `old` must appear "
             "exactly once. Nothing is written until the user accepts it.",
             {{"path", string}, {"old", string}, {"new", string}}, {"path", "old", "new"}),
        tool("new_item",
             "Propose a new item. The app assigns its id and folder. body is optional Markdown for the item (after the "
             "front matter); without it the standard template is used.",
             {{"type", {{"type", "string"}, {"enum", {"feature", "bug", "task"}}}}, {"title", string}, {"body", string}},
             {"type", "title"}),
        tool("ask_user",
             "Ask the user 1–4 clarifying questions, each with 2–4 short options (the user can also type another "
             "answer). Wait for the answers before going on.",
             {{"questions", {{"type", "array"}, {"minItems", 1}, {"maxItems", 4}, {"items", question}}}}, {"questions"}),
    });
}

// Messages that already begin with "Error: " go to the model as they stand.
struct AsIs : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes at most 4 questions with 2 to 4 options each. Surplus is dropped without a message, but
// one question with too little rejects the whole call, good ones before it included.
std::vector<AskQuestion> ask_user(const json& args)
{
    // contains() has to come first: operator[] on a const json object must not be used with a key
    // that isn't there. Null stands for both "not an object" and "no such key".
    const json* questions = args.is_object() && args.contains("questions") ? &args["questions"] : nullptr;
    if (!questions || !questions->is_array()) throw AsIs("Error: `questions` must be a list.");
    std::vector<AskQuestion> asked;
    // A fifth question is never looked at, so it can't cause an error either.
    for (std::size_t i = 0; i < questions->size() && i < 4; ++i) {
        const auto& element = (*questions)[i];
        AskQuestion question{std::string(text::trim(str(element, "question"))), {}};
        if (element.is_object() && element.contains("options") && element["options"].is_array()) {
            for (const auto& option : element["options"]) {
                // The size tested is that of the kept options, so blank ones use up no place: "",
                // a, b, c, d, e gives a, b, c, d.
                if (!option.is_string() || question.options.size() == 4) continue;
                auto trimmed = std::string(text::trim(option.get<std::string>()));
                if (!trimmed.empty()) question.options.push_back(std::move(trimmed));
            }
        }
        // Checked after trimming: the options "yes" and " " count as one and are refused.
        if (question.question.empty() || question.options.size() < 2) {
            throw AsIs("Error: each question needs text and 2–4 options.");
        }
        asked.push_back(std::move(question));
    }
    // Reached with an empty list, for which the loop never ran.
    if (asked.empty()) throw AsIs("Error: ask at least one question.");
    return asked;
}

// ask_user's vector converts to the second alternative of ToolResult, by which the caller can tell
// questions from output.
ToolResult run_tool(ToolContext& context, std::string_view name, const json& args)
{
    if (name == "list_dir") return list_dir(context, args);
    if (name == "read_file") return read_file(context, args);
    if (name == "search") return search(context, args);
    if (name == "read_attachment") return read_attachment(context, args);
    if (name == "write_file") return write_file(context, args);
    if (name == "edit_file") return edit_file(context, args);
    if (name == "new_item") return new_item(context, args);
    if (name == "ask_user") return ask_user(args);
    // The name comes from the model, so an unknown one is an ordinary case that execute reports
    // back.
    throw ToolFailure(fmt::format("There is no tool named {}.", name));
}

}  // namespace

// Built on the first call, which the language makes safe between threads; the reference stays
// valid until the program exits.
const json& definitions()
{
    static const json built = build_definitions();
    return built;
}

// Sees the arguments but not the result, so a call that failed gets the same line as one that
// worked.
std::string summary(std::string_view name, const json& args)
{
    if (name == "list_dir") {
        const auto path = str(args, "path");
        // The tool's definition offers both "" and "." for the root, so both read alike here.
        return fmt::format("Listed {}", path.empty() || path == "." ? "the repo root" : path);
    }
    if (name == "read_file") return fmt::format("Read {}", str(args, "path"));
    if (name == "search") {
        const auto path = str(args, "path");
        return fmt::format("Searched for “{}”{}", str(args, "pattern"), path.empty() ? "" : " in " + path);
    }
    if (name == "read_attachment") return fmt::format("Read attachment {}", str(args, "path"));
    if (name == "write_file" || name == "edit_file") return fmt::format("Proposed a change to {}", str(args, "path"));
    if (name == "new_item") return fmt::format("Proposed a new {}: {}", s(args, "type").value_or("item"), str(args, "title"));
    if (name == "ask_user") {
        // Counts what the model sent, not what ask_user keeps: six questions give "Asked 6
        // questions" although four are taken. The type checks keep malformed arguments at 0.
        const auto count = args.is_object() && args.contains("questions") && args["questions"].is_array()
                               ? args["questions"].size()
                               : 0;
        return fmt::format("Asked {} question{}", count, count == 1 ? "" : "s");
    }
    return fmt::format("Called {}", name);
}

ToolResult execute(ToolContext& context, std::string_view name, const json& args)
{
    // The order of the handlers matters: AsIs is a std::exception too, and in the last handler its
    // text would get a second "Error: " in front.
    try {
        return run_tool(context, name, args);
    } catch (const AsIs& message) {
        return out(message.what());
    } catch (const ToolFailure& failure) {
        return out(fmt::format("Error: {}", failure.what()));
    } catch (const std::exception& error) {
        return out(fmt::format("Error: {}", error.what()));
    }
}

}  // namespace agendo::ai::tools
