// TOML text for the settings files that any key and string read back from.
#pragma once

#include <toml++/toml.h>

#include <string>

namespace agendo::settings {

// The whole table as a file: plain values first, then [tables] and
// [[arrays of tables]], keys in the table's (byte) order.
std::string toml_document(const toml::table& table);

}  // namespace agendo::settings
