// Typed reads of JSON values from the defaults store: a value is answered only
// when it converts exactly to the asked type, else nothing.
#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace agendo::ui {

std::optional<bool> exactBool(const nlohmann::json& value);
// An integer in int's range, or a float with such an integral value.
std::optional<int> exactInt(const nlohmann::json& value);
// Any float, or an integer of at most 2^53 in magnitude.
std::optional<double> exactDouble(const nlohmann::json& value);
std::optional<QString> exactString(const nlohmann::json& value);
// An array whose every element is a string.
std::optional<QStringList> exactStringList(const nlohmann::json& value);

}  // namespace agendo::ui
