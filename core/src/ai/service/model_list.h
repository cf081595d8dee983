// The settings pane's two service calls, the model list and the key test,
// and the catalogue fetch behind both the list and the automatic choice.
// All of them block on the network: run them off the UI thread.
#pragma once

#include "ai/records.h"
#include "ai/service/provider.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace agendo::ai {

// Fetches the catalogue (the mock's script list, counted), then rewrites
// `prices.json` (the automatic choice with the given weights) and
// `models.json` in `config_dir`, stamped `now`; failed writes are ignored.
// Throws AiError.
std::vector<ModelInfo> fetch_list(const Provider& provider, const std::filesystem::path& config_dir,
                                  double input_weight, double output_weight, std::int64_t now);

// The cached catalogue while `models.json` is fresh, else a fresh fetch (no
// fallback to a stale list). Throws AiError.
std::vector<ModelInfo> model_list();

// What the service says about `key` (trimmed), or about the stored key when
// none is given; the mock needs no key. Throws AiError (NoKey without a key).
KeyInfo test_key(const std::optional<std::string>& key);

// The same two for the call interface: an AiError becomes AgendoError (Invalid) with its message.
std::vector<ModelInfo> fetch_model_list();
KeyInfo test_api_key(const std::optional<std::string>& key);

}  // namespace agendo::ai
