#include "myers_diff.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace scrivlet::myers {
namespace {

struct Point {
    std::ptrdiff_t x = 0;
    std::ptrdiff_t y = 0;
    std::ptrdiff_t diagonal() const { return x - y; }
};

// The furthest x reached on each diagonal of a window [low, high]. One frontier serves two
// consecutive steps: step d writes the diagonals of d's parity and reads those of the other.
class Frontier {
public:
    Frontier(std::ptrdiff_t low, std::ptrdiff_t high) : low_(low), x_(size_t(high - low + 1), 0) {}

    std::ptrdiff_t& operator[](std::ptrdiff_t k) { return x_[size_t(k - low_)]; }
    std::ptrdiff_t operator[](std::ptrdiff_t k) const { return x_[size_t(k - low_)]; }

    // The diagonals [low, high] of this frontier; those it does not hold start at 0.
    Frontier window(std::ptrdiff_t low, std::ptrdiff_t high) const
    {
        Frontier out(low, high);
        const std::ptrdiff_t from = std::max(low, low_);
        const std::ptrdiff_t to = std::min(high, low_ + std::ptrdiff_t(x_.size()) - 1);
        for (std::ptrdiff_t k = from; k <= to; ++k) out[k] = (*this)[k];
        return out;
    }

private:
    std::ptrdiff_t low_;
    std::vector<std::ptrdiff_t> x_;
};

class Search {
public:
    Search(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, const Limits& limits)
        : a_(a), b_(b), n_(std::ptrdiff_t(a.size())), m_(std::ptrdiff_t(b.size())), limits_(limits)
    {
    }

    std::vector<Match> run()
    {
        std::vector<Match> reversed;
        if (n_ == 0 || m_ == 0) return reversed;

        // Each step visits d + 1 diagonals, so the budget bounds the number of steps.
        const auto stepLimit = std::min<std::ptrdiff_t>(
            n_ + m_, std::ptrdiff_t(std::sqrt(2.0 * double(limits_.workBudget))) + 2);
        Frontier v(-stepLimit - 1, stepLimit + 1);
        std::ptrdiff_t work = 0;
        std::optional<Point> end;
        std::ptrdiff_t lastStep = -1;
        for (std::ptrdiff_t d = 0; d <= stepLimit && !end; ++d) {
            bool reached = false;
            const bool complete = step(v, d, -d, d, &work, &reached);
            if (reached) {
                end = Point{n_, m_};
                lastStep = d;
            } else if (!complete) {
                // Step d was cut short; the frontier of step d - 1 is intact (other parity).
                lastStep = d - 1;
                end = furthest(v, lastStep);
            }
        }
        if (!end || lastStep < 0) return reversed;  // a budget too small for a single step

        walkBack(Frontier(end->diagonal() - lastStep - 1, end->diagonal() + lastStep + 1), 0, lastStep, *end,
                 reversed);
        std::reverse(reversed.begin(), reversed.end());
        return reversed;
    }

private:
    // Step d on the diagonals [low, high] of its parity within -d..d, reading step d - 1 at
    // k - 1 and k + 1; on a tie the step right (dropping an element of a) wins. With `work`
    // the step counts its cost and stops when the budget runs out (returning false), and sets
    // `reached` when it gets to the end of both sequences.
    bool step(Frontier& v, std::ptrdiff_t d, std::ptrdiff_t low, std::ptrdiff_t high, std::ptrdiff_t* work = nullptr,
              bool* reached = nullptr) const
    {
        std::ptrdiff_t k = std::max(-d, low);
        if (((k - d) & 1) != 0) ++k;
        const std::ptrdiff_t last = std::min(d, high);
        for (; k <= last; k += 2) {
            std::ptrdiff_t x = (k == -d || (k != d && v[k - 1] < v[k + 1])) ? v[k + 1] : v[k - 1] + 1;
            std::ptrdiff_t y = x - k;
            const std::ptrdiff_t start = x;
            while (x < n_ && y < m_ && a_[size_t(x)] == b_[size_t(y)]) {
                ++x;
                ++y;
            }
            v[k] = x;
            if (!work) continue;
            *work += 1 + (x - start);
            if (x >= n_ && y >= m_) {
                *reached = true;
                return true;
            }
            if (*work > limits_.workBudget) return false;
        }
        return true;
    }

    // The in-bounds point of step d's frontier that has come furthest (most elements passed).
    Point furthest(const Frontier& v, std::ptrdiff_t d) const
    {
        Point best;
        for (std::ptrdiff_t k = -d; k <= d; k += 2) {
            const Point p{v[k], v[k] - k};
            if (p.x <= n_ && p.y <= m_ && p.y >= 0 && p.x + p.y > best.x + best.y) best = p;
        }
        return best;
    }

    // One step of the walk back from p, the end of step d's snake, with `before` holding step
    // d - 1: record the snake's matches, then move to the end of step d - 1's snake.
    void backStep(const Frontier& before, std::ptrdiff_t d, Point& p, std::vector<Match>& reversed) const
    {
        const std::ptrdiff_t k = p.diagonal();
        std::ptrdiff_t previous;
        if (k == -d) previous = k + 1;
        else if (k == d) previous = k - 1;
        else previous = before[k - 1] < before[k + 1] ? k + 1 : k - 1;
        const std::ptrdiff_t px = before[previous];
        const std::ptrdiff_t py = px - previous;
        while (p.x > px && p.y > py) {
            --p.x;
            --p.y;
            reversed.push_back({p.x, p.y});
        }
        if (d > 0) p = {px, py};
    }

    // Walks back through steps last, last - 1, ..., first from p, the end of step last's snake.
    // `before` holds step first - 1 on at least the diagonals p.diagonal() +- (last - first + 1):
    // between steps the path moves one diagonal, so no other diagonal can matter. Returns the
    // end of step first - 1's snake.
    Point walkBack(const Frontier& before, std::ptrdiff_t first, std::ptrdiff_t last, Point p,
                   std::vector<Match>& reversed) const
    {
        const std::ptrdiff_t k1 = p.diagonal();
        const std::ptrdiff_t span = last - first + 1;
        if (span <= limits_.baseSteps) {
            std::vector<Frontier> steps;  // steps[i] holds step first - 1 + i
            steps.reserve(size_t(span));
            steps.push_back(before.window(k1 - span, k1 + span));
            Frontier v = steps.back();
            for (std::ptrdiff_t d = first; d < last; ++d) {
                const std::ptrdiff_t reach = last - d;
                step(v, d, k1 - reach, k1 + reach);
                steps.push_back(v.window(k1 - reach, k1 + reach));
            }
            for (std::ptrdiff_t d = last; d >= first; --d) backStep(steps[size_t(d - first)], d, p, reversed);
            return p;
        }

        const std::ptrdiff_t middle = first + span / 2;
        Point atMiddle;
        {
            Frontier v = before.window(k1 - span, k1 + span);
            for (std::ptrdiff_t d = first; d < middle; ++d) step(v, d, k1 - (last - d), k1 + (last - d));
            const std::ptrdiff_t reach = last - middle + 1;
            atMiddle = walkBack(v.window(k1 - reach, k1 + reach), middle, last, p, reversed);
        }
        return walkBack(before, first, middle - 1, atMiddle, reversed);
    }

    std::span<const std::uint64_t> a_;
    std::span<const std::uint64_t> b_;
    std::ptrdiff_t n_;
    std::ptrdiff_t m_;
    Limits limits_;
};

}  // namespace

Limits defaultLimits(std::ptrdiff_t firstLength, std::ptrdiff_t secondLength)
{
    // 2^25 units take about 0.1 s; a search that needs more compares texts with so little in
    // common that one hunk for the rest says as much.
    return {(std::ptrdiff_t(1) << 25) + 8 * (firstLength + secondLength), 32};
}

std::vector<Match> matches(std::span<const std::uint64_t> a, std::span<const std::uint64_t> b, const Limits& limits)
{
    return Search(a, b, limits).run();
}

}  // namespace scrivlet::myers
