// The self-test: a throwaway repo, configuration and scratch folder, the ten
// steps run in order on the calling thread, one record per step. Sets
// AGENDO_SCOUTRY_CONFIG_DIR to the throwaway configuration folder and
// AGENDO_SCOUTRY_KEYRING to "off" for the rest of the process.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace agendo::selftest {

// Runs the steps in `repo`, or in a fresh repo in a private temporary folder,
// and returns one record per step in order. Removes every folder it made,
// whatever the steps did; a given repo keeps what the steps changed in it, and
// its existing files are never written over. A repo that can't be opened gives
// the single step "Open the repo".
std::vector<SelftestStep> run(const std::optional<std::filesystem::path>& repo);

}  // namespace agendo::selftest

namespace agendo {

// The self-test as the call interface offers it: the records, nothing printed.
std::vector<SelftestStep> run_selftest(const std::optional<std::string>& repo);

}  // namespace agendo
