#include "selftest/runner.h"

#include "base/error.h"
#include "base/utf8.h"
#include "selftest/scenario.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace agendo::selftest {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view main_rs = "fn main() {}\n";

// The system's temporary folder is shared with other users: a name of our own
// choosing there could already be someone else's folder, or a link to one.
fs::path make_private_base()
{
    std::string pattern = (fs::temp_directory_path() / "agendo-scoutry-selftest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw AgendoError::io(fs::path(pattern), std::error_code(errno, std::generic_category()));
    return pattern;
}

// Removes the private folder on every way out of the run.
class RemoveOnExit {
public:
    explicit RemoveOnExit(fs::path folder) : folder_(std::move(folder)) {}
    RemoveOnExit(const RemoveOnExit&) = delete;
    RemoveOnExit& operator=(const RemoveOnExit&) = delete;
    ~RemoveOnExit()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

private:
    fs::path folder_;
};

// Writes `text` to `path` only where nothing exists, so a file the user keeps
// in a given repo is never replaced. False when something was already there.
bool write_if_absent(const fs::path& path, std::string_view text)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno != EEXIST;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    if (!written) ::unlink(path.c_str());
    return true;
}

// The folders the steps need; every error is left for the steps (or the
// opening) to show.
void prepare_repo(const fs::path& root, std::string& note)
{
    std::error_code ignored;
    fs::create_directories(root, ignored);
    fs::create_directories(root / ".git", ignored);
    fs::create_directories(root / "src", ignored);
    if (!write_if_absent(root / "src" / "main.rs", main_rs)) note = "kept the existing src/main.rs";
}

SelftestStep run_step(std::uint32_t number, const Step& step, Ctx& ctx)
{
    SelftestStep record{number, step.name, false, {}};
    try {
        step.run(ctx);
        record.passed = true;
    } catch (const StepFailure& failure) {
        record.reason = failure.what();
    } catch (const AgendoError& error) {
        record.reason = error.msg();
    } catch (const fs::filesystem_error& error) {
        record.reason = error.code().message();
    } catch (...) {
        record.reason = "panicked";
    }
    return record;
}

}  // namespace

std::vector<SelftestStep> run(const std::optional<fs::path>& repo)
{
    const fs::path base = make_private_base();
    const RemoveOnExit remove_base(base);
    const fs::path root = repo.value_or(base / "repo");
    const fs::path config = base / "config";
    const fs::path scratch = base / "scratch";
    std::error_code ignored;
    fs::create_directories(config, ignored);
    fs::create_directories(scratch, ignored);
    std::string setup_note;
    prepare_repo(root, setup_note);

    ::setenv("AGENDO_SCOUTRY_CONFIG_DIR", config.c_str(), 1);
    ::setenv("AGENDO_SCOUTRY_KEYRING", "off", 1);

    std::vector<SelftestStep> results;
    Ctx ctx{root, scratch, std::nullopt, std::nullopt, std::nullopt, nullptr};
    try {
        ctx.repo = AgendoRepo::open(utf8::lossy(root.native()));
    } catch (const AgendoError& error) {
        results.push_back({1, "Open the repo", false, error.msg()});
        return results;
    }
    for (std::uint32_t number = 1; number <= steps.size(); ++number) {
        SelftestStep record = run_step(number, steps[number - 1], ctx);
        // The runner's own notes belong to the step that sets the repo up.
        if (number == 1 && record.passed) record.reason = setup_note;
        results.push_back(std::move(record));
    }
    return results;
}

}  // namespace agendo::selftest

namespace agendo {

std::vector<SelftestStep> run_selftest(const std::optional<std::string>& repo)
{
    std::optional<std::filesystem::path> path;
    if (repo) path = *repo;
    return selftest::run(path);
}

}  // namespace agendo
