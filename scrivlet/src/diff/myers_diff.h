// The greedy forward Myers search over two sequences of element ids (line hashes, or numbers
// given to distinct lines), walked back from the end the way a full trace of the search
// frontiers would be walked back, in linear space.
//
// Keeping one frontier per step, as the plain walk back needs, costs memory proportional to
// (n + m) * d: two unrelated 20,000-line texts would need gigabytes. Here the walk back
// recomputes the frontiers it needs from a logarithmic number of saved ones, each only as wide
// as the diagonals the path can still reach, so the path found (and every match on it) is the
// one the full trace gives, at about three times the time of the search alone.
//
// The search is capped: past `workBudget` units (one per diagonal visited and per element
// compared along a diagonal) it stops, and the matches are those of the path to the furthest
// point it reached; what lies beyond that point stays unmatched.
//
// Plain C++, without Qt or ICU, so that the core, which may not link Qt, can diff with it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace scrivlet::myers {

struct Match {
    std::ptrdiff_t first = 0;   // index in the first sequence
    std::ptrdiff_t second = 0;  // index in the second sequence
    friend bool operator==(const Match&, const Match&) = default;
};

struct Limits {
    std::ptrdiff_t workBudget = 0;
    // Spans of at most this many steps are walked back from stored frontiers; longer ones are
    // halved first. Any value from 1 up gives the same path.
    std::ptrdiff_t baseSteps = 32;
};

// The budget for sequences of these lengths: about 0.1 s of searching, and never less than a
// few passes over both sequences, so that long runs of equal elements never trip it.
Limits defaultLimits(std::ptrdiff_t firstLength, std::ptrdiff_t secondLength);

// The matches on the search path, in increasing order of both indexes.
std::vector<Match> matches(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, const Limits& limits);

}  // namespace scrivlet::myers
