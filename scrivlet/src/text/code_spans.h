// Finding the closing run of an inline code span: the next run of exactly as many backticks.
// Looking each one up in per-length lists keeps a text full of unmatched runs linear instead
// of rescanning the rest of the text for every run.
#pragma once

#include <QtGlobal>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace scrivlet {

class BacktickRuns {
public:
    // Runs must be added in ascending order of their start.
    void add(qsizetype start, qsizetype length) { startsByLength_[length].push_back(start); }

    // Start of the first run of exactly `length` backticks that starts at or after `from`, or -1.
    qsizetype next(qsizetype length, qsizetype from) const
    {
        const auto found = startsByLength_.find(length);
        if (found == startsByLength_.end()) return -1;
        const auto& starts = found->second;
        const auto it = std::lower_bound(starts.begin(), starts.end(), from);
        return it == starts.end() ? -1 : *it;
    }

private:
    std::unordered_map<qsizetype, std::vector<qsizetype>> startsByLength_;
};

}  // namespace scrivlet
