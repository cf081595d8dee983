/*
 * Reads JSON with a callback that checks each key as the parser meets it, and writes JSON on one
 * line.
 */
#include "ai/service/strict_json.h"

#include <fmt/format.h>

#include <set>
#include <string>
#include <vector>

namespace agendo::ai {

nlohmann::json parse_json_strict(std::string_view text)
{
    using Event = nlohmann::json::parse_event_t;
    // One set of keys per object still open, the innermost last: {"a":{"a":1}} passes,
    // {"a":1,"a":2} doesn't.
    std::vector<std::set<std::string>> open_objects;
    const auto check = [&](int, Event event, nlohmann::json& parsed) {
        if (event == Event::object_start) open_objects.emplace_back();
        else if (event == Event::object_end) open_objects.pop_back();
        else if (event == Event::key && !open_objects.back().insert(parsed.get<std::string>()).second)
            throw JsonError(fmt::format("duplicate member \"{}\"", parsed.get<std::string>()));
        return true;
    };
    // The JsonError of a duplicate key isn't a json exception, so it passes this handler
    // unchanged.
    try {
        return nlohmann::json::parse(text, check);
    } catch (const nlohmann::json::exception& error) {
        throw JsonError(error.what());
    }
}

std::string compact_json(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace agendo::ai
