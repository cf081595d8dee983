/*
 * Each reader checks the JSON value's stored type before fetching it, so a mismatch gives nothing
 * instead of an exception or a silent conversion. The number readers also check the range before
 * they narrow.
 */
#include "model/json_values.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace agendo::ui {

std::optional<bool> exactBool(const nlohmann::json& value)
{
    if (!value.is_boolean()) return std::nullopt;
    return value.get<bool>();
}

std::optional<int> exactInt(const nlohmann::json& value)
{
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // Unsigned comes first because is_number_integer() is true for unsigned values too; read as
    // signed, 2^64 - 1 would turn into -1.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(highest)) return std::nullopt;
        return int(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < lowest || number > highest) return std::nullopt;
        return int(number);
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 3.0 gives 3 and 3.5 nothing. The range is checked before the cast, which is undefined
        // for values int can't hold; NaN fails the first test and infinity the range.
        if (std::trunc(number) != number || number < lowest || number > highest) return std::nullopt;
        return int(number);
    }
    return std::nullopt;
}

std::optional<double> exactDouble(const nlohmann::json& value)
{
    // Integers beyond 2^53 would round on the way.
    constexpr std::int64_t exactLimit = std::int64_t(1) << 53;
    // 2^53 itself passes and 2^53 + 1 doesn't, as a double can't hold it.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > std::uint64_t(exactLimit)) return std::nullopt;
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number > exactLimit || number < -exactLimit) return std::nullopt;
    } else if (!value.is_number_float()) {
        return std::nullopt;
    }
    return value.get<double>();
}

std::optional<QString> exactString(const nlohmann::json& value)
{
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// One element of another type rejects the whole array: ["a", 1] gives nothing, while [] gives an
// empty list.
std::optional<QStringList> exactStringList(const nlohmann::json& value)
{
    if (!value.is_array()) return std::nullopt;
    QStringList list;
    list.reserve(qsizetype(value.size()));
    for (const nlohmann::json& element : value) {
        std::optional<QString> text = exactString(element);
        if (!text) return std::nullopt;
        list.append(*text);
    }
    return list;
}

}  // namespace agendo::ui
