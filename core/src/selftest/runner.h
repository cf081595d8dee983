// The self-test: a throwaway repo, configuration and scratch folder, the ten
// steps run in order on the calling thread, one record per step. Sets
// AGENDO_SCOUTRY_CONFIG_DIR to the throwaway configuration folder and
// AGENDO_SCOUTRY_KEYRING to "off" for the rest of the process.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace agendo::selftest {

using StepObserver = std::function<void(const SelftestStep&)>;

// Runs the steps in `repo`, or in a fresh repo in a private temporary folder.
// `observer` sees each record as its step ends. Removes every folder it made,
// whatever the steps did; a given repo keeps what the steps changed in it, and
// its existing files are never written over. A repo that can't be opened gives
// the single step "Open the repo".
std::vector<SelftestStep> run(const std::optional<std::filesystem::path>& repo, const StepObserver& observer);

// "PASS <n> <name>", with a passed step's note in parentheses after it, or
// "FAIL <n> <name>: <reason>".
std::string line(const SelftestStep& step);

// "Self-test passed." when every step passed (also for none), else "Self-test FAILED.".
std::string verdict(const std::vector<SelftestStep>& steps);
bool all_passed(const std::vector<SelftestStep>& steps);

// Prints each step's line as it ends, then the verdict; true when every step passed.
bool run_and_print(const std::optional<std::filesystem::path>& repo);

}  // namespace agendo::selftest

namespace agendo {

// The self-test as the call interface offers it: the records, nothing printed.
std::vector<SelftestStep> run_selftest(const std::optional<std::string>& repo);

}  // namespace agendo
