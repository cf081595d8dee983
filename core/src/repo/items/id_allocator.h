// Hands out fresh item ids, unique case-insensitively among the ids in use.
#pragma once

#include "model/classify.h"
#include "model/model.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace agendo {

class IdAllocator {
public:
    // Draws from `util::random_u64`.
    explicit IdAllocator(const std::vector<std::string>& ids_in_use);
    IdAllocator(const std::vector<std::string>& ids_in_use, classify::RandomSource random);

    // A new id of `type`, remembered as in use. Throws Invalid when the random
    // source keeps repeating ids in use (`max_attempts` draws in a row).
    std::string next(ItemType type);

    static constexpr int max_attempts = 10000;

private:
    std::unordered_set<std::string> in_use_;  // ASCII upper case
    classify::RandomSource random_;
};

}  // namespace agendo
