// The order in which folder entries are looked at when several could serve: by name, compared
// by Unicode scalar values, canonically equivalent names (é and e + U+0301) comparing equal.
#pragma once

#include <QString>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace scrivlet {

// The key that orders `name` so: its NFC form in UTF-8, whose byte order is scalar order.
inline std::string fileNameOrderKey(const std::filesystem::path& name)
{
    return QString::fromStdString(name.filename().string()).normalized(QString::NormalizationForm_C).toStdString();
}

// Stable sort of paths by their file names in that order.
inline void sortByFileName(std::vector<std::filesystem::path>& paths)
{
    std::vector<std::pair<std::string, std::filesystem::path>> keyed;
    keyed.reserve(paths.size());
    for (auto& path : paths) keyed.emplace_back(fileNameOrderKey(path), std::move(path));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i) paths[i] = std::move(keyed[i].second);
}

}  // namespace scrivlet
