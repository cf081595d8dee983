// A fresh folder under the system's temporary directory, removed with
// everything in it when it goes: the one temporary folder of the core's tests
// and benchmarks (and the bridge's tests).
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace agendo::test {

class TempFolder {
public:
    // Named "agendo-<name>-XXXXXX", so a folder left by a killed run says whose it is.
    explicit TempFolder(std::string_view name = "test")
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("agendo-" + std::string(name) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("can't create a temporary folder");
        path_ = std::filesystem::canonical(pattern);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    // Writes `bytes` to `rel` inside the folder, creating its parents.
    std::filesystem::path put(const std::filesystem::path& rel, std::string_view bytes) const
    {
        const std::filesystem::path file = path_ / rel;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

    // Sorted names of the entries of `rel` inside the folder.
    std::vector<std::string> names(const std::filesystem::path& rel = {}) const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path_ / rel)) out.push_back(entry.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path path_;
};

}  // namespace agendo::test
