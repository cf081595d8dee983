// Fixtures shared by the core's tests: temporary folders, environment scopes and caught errors.
#pragma once

#include "base/error.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::test {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

inline std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under `root` with a file's bytes, a link's target or "/" for a
// folder: compared before and after, it shows that nothing was written.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string rel = entry.path().lexically_relative(root).string();
        if (entry.is_symlink()) out[rel] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file()) out[rel] = slurp(entry.path());
        else out[rel] = "/";
    }
    return out;
}

// The AgendoError that `call` throws; an error saying "no error" when it returns.
inline AgendoError caught(auto call)
{
    try {
        call();
    } catch (const AgendoError& error) {
        return error;
    }
    return AgendoError(AgendoError::Kind::Invalid, "no error");
}

// A call that must fail with exactly this error.
struct Refusal {
    std::function<void()> call;
    AgendoError::Kind kind;
    std::string message;
};

inline void expect_refusals(const std::vector<Refusal>& refusals)
{
    for (const Refusal& refusal : refusals) {
        const AgendoError error = caught(refusal.call);
        EXPECT_EQ(error.kind(), refusal.kind) << refusal.message;
        EXPECT_EQ(error.msg(), refusal.message);
    }
}

}  // namespace agendo::test
