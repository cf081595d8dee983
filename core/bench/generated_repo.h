// A generated repo in a temporary folder for the repository benchmarks, made
// once per run and removed at exit: by default 20 mixed agendo folders
// work-00 … work-19 (marker, AGENTS.md, CLAUDE.md) of 500 item folders each
// (10,000 README.md items of about 1.8 KiB: new-item text plus a few checked
// boxes; 50 ids used twice, as after merging two branches) and 2,000 ordinary
// code folders src/modNN/pkgNN with two source files each; a spec.md and a
// README.md at the root. A larger repo scales the agendo folders and the code
// modules alike.
// Ids and titles come from a fixed SplitMix64 sequence, so every run sees the
// same corpus. Every file and folder is dated 1 May 2024.
#pragma once

#include "model/classify.h"
#include "repo/planning/instructions.h"
#include "repo/items/items.h"
#include "support/temp_folder.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::bench {

namespace fs = std::filesystem;

// Dates `path` as in a checkout made well before the run: the repo's caches
// don't keep what they read from a file or folder modified just now.
inline void date_back(const fs::path& path)
{
    const timespec may_2024{1714521600, 0};
    const timespec times[2] = {may_2024, may_2024};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline void put(const fs::path& file, std::string_view text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    date_back(file);
}

class GeneratedRepo {
public:
    static constexpr int items_per_folder = 500;
    static constexpr int packages_per_module = 100;

    // `items`: a multiple of 10,000; `folder_size`: the items of each agendo
    // folder (`items` puts them all in work-00, and no id is used twice).
    explicit GeneratedRepo(std::string_view name, int items = 10000, int folder_size = items_per_folder)
        : folder_(name), folder_size_(folder_size), agendo_folders_(items / folder_size), modules_(items / items_per_folder)
    {
        write_items();
        write_code();
        put(root() / "spec.md", "# Generated product\n\nA repo made for the repository benchmarks.\n");
        put(root() / "README.md", "# Generated\n");
        // Once everything is written: each file added touched its folder.
        for (const auto& entry : fs::recursive_directory_iterator(root())) {
            if (entry.is_directory()) date_back(entry.path());
        }
        date_back(root());
    }

    const fs::path& root() const { return folder_.path(); }
    const std::vector<fs::path>& item_files() const { return item_files_; }

    // A baseline for the work the repo's size forces on any reader: opening
    // every item file and reading its first 4 KiB. Returns the bytes read.
    std::size_t read_first_4_kib() const
    {
        std::size_t total = 0;
        char buffer[4096];
        for (const fs::path& file : item_files_) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) total += std::size_t(got);
            ::close(fd);
        }
        return total;
    }

    // The median of five runs of `read_first_4_kib`, in seconds.
    double baseline_seconds() const
    {
        std::array<double, 5> runs{};
        for (double& run : runs) {
            const auto start = std::chrono::steady_clock::now();
            volatile std::size_t read = read_first_4_kib();
            (void)read;
            run = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    }

private:
    void write_items()
    {
        std::uint64_t state = 42;
        const classify::RandomSource random = [&state] {
            state += 0x9E3779B97F4A7C15ULL;  // SplitMix64
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            return z ^ (z >> 31);
        };
        constexpr std::array types = {ItemType::Feature, ItemType::Bug, ItemType::Task};
        std::vector<std::string> ids;
        for (int f = 0; f < agendo_folders_; ++f) {
            const fs::path folder = root() / fmt::format("work-{:02}", f);
            put(folder / ".agendo.toml", instructions::marker_text(FolderKind::Mixed));
            put(folder / "AGENTS.md", instructions::agents_text(std::nullopt, FolderKind::Mixed));
            put(folder / "CLAUDE.md", *instructions::claude_text(std::nullopt));
            for (int i = 0; i < folder_size_; ++i) {
                const ItemType type = types[std::size_t(i) % types.size()];
                // Some items reuse the id of the same item one folder up.
                const std::string id = i % 100 == 99 && f % 2 == 1 ? ids[ids.size() - std::size_t(folder_size_)]
                                                                   : classify::generate_id(type, random);
                ids.push_back(id);
                const std::string title = fmt::format("Item {} of folder {}", i, f);
                const std::string text = items::new_front_matter(id, type, title, "2024-05-01") +
                                         items::item_template(type, title) +
                                         "\n- [x] First step\n- [x] Second step\n- [ ] Third step\n";
                const fs::path md = folder / items::item_dir_name(id, title) / "README.md";
                put(md, text);
                item_files_.push_back(md);
            }
        }
    }

    void write_code()
    {
        for (int m = 0; m < modules_; ++m) {
            for (int p = 0; p < packages_per_module; ++p) {
                const fs::path package = root() / "src" / fmt::format("mod{:02}", m) / fmt::format("pkg{:02}", p);
                put(package / "main.cpp", "int main() { return 0; }\n");
                put(package / "util.h", "#pragma once\n");
            }
        }
    }

    test::TempFolder folder_;
    int folder_size_;
    int agendo_folders_;
    int modules_;
    std::vector<fs::path> item_files_;
};

}  // namespace agendo::bench
