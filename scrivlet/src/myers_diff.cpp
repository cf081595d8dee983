#include "myers_diff.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace scrivlet::myers {
namespace {

struct Point {
    qsizetype x = 0;
    qsizetype y = 0;
    qsizetype diagonal() const { return x - y; }
};

// The furthest x reached on each diagonal of a window [low, high]. One frontier serves two
// consecutive steps: step d writes the diagonals of d's parity and reads those of the other.
class Frontier {
public:
    Frontier(qsizetype low, qsizetype high) : low_(low), x_(size_t(high - low + 1), 0) {}

    qsizetype& operator[](qsizetype k) { return x_[size_t(k - low_)]; }
    qsizetype operator[](qsizetype k) const { return x_[size_t(k - low_)]; }

    // The diagonals [low, high] of this frontier; those it does not hold start at 0.
    Frontier window(qsizetype low, qsizetype high) const
    {
        Frontier out(low, high);
        const qsizetype from = std::max(low, low_);
        const qsizetype to = std::min(high, low_ + qsizetype(x_.size()) - 1);
        for (qsizetype k = from; k <= to; ++k) out[k] = (*this)[k];
        return out;
    }

private:
    qsizetype low_;
    std::vector<qsizetype> x_;
};

class Search {
public:
    Search(std::span<const int> a, std::span<const int> b, const Limits& limits)
        : a_(a), b_(b), n_(qsizetype(a.size())), m_(qsizetype(b.size())), limits_(limits)
    {
    }

    std::vector<Match> run()
    {
        std::vector<Match> reversed;
        if (n_ == 0 || m_ == 0) return reversed;

        // Each step visits d + 1 diagonals, so the budget bounds the number of steps.
        const auto stepLimit = std::min<qsizetype>(
            n_ + m_, qsizetype(std::sqrt(2.0 * double(limits_.workBudget))) + 2);
        Frontier v(-stepLimit - 1, stepLimit + 1);
        qsizetype work = 0;
        std::optional<Point> end;
        qsizetype lastStep = -1;
        for (qsizetype d = 0; d <= stepLimit && !end; ++d) {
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
    bool step(Frontier& v, qsizetype d, qsizetype low, qsizetype high, qsizetype* work = nullptr,
              bool* reached = nullptr) const
    {
        qsizetype k = std::max(-d, low);
        if (((k - d) & 1) != 0) ++k;
        const qsizetype last = std::min(d, high);
        for (; k <= last; k += 2) {
            qsizetype x = (k == -d || (k != d && v[k - 1] < v[k + 1])) ? v[k + 1] : v[k - 1] + 1;
            qsizetype y = x - k;
            const qsizetype start = x;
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
    Point furthest(const Frontier& v, qsizetype d) const
    {
        Point best;
        for (qsizetype k = -d; k <= d; k += 2) {
            const Point p{v[k], v[k] - k};
            if (p.x <= n_ && p.y <= m_ && p.y >= 0 && p.x + p.y > best.x + best.y) best = p;
        }
        return best;
    }

    // One step of the walk back from p, the end of step d's snake, with `before` holding step
    // d - 1: record the snake's matches, then move to the end of step d - 1's snake.
    void backStep(const Frontier& before, qsizetype d, Point& p, std::vector<Match>& reversed) const
    {
        const qsizetype k = p.diagonal();
        qsizetype previous;
        if (k == -d) previous = k + 1;
        else if (k == d) previous = k - 1;
        else previous = before[k - 1] < before[k + 1] ? k + 1 : k - 1;
        const qsizetype px = before[previous];
        const qsizetype py = px - previous;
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
    Point walkBack(const Frontier& before, qsizetype first, qsizetype last, Point p, std::vector<Match>& reversed) const
    {
        const qsizetype k1 = p.diagonal();
        const qsizetype span = last - first + 1;
        if (span <= limits_.baseSteps) {
            std::vector<Frontier> steps;  // steps[i] holds step first - 1 + i
            steps.reserve(size_t(span));
            steps.push_back(before.window(k1 - span, k1 + span));
            Frontier v = steps.back();
            for (qsizetype d = first; d < last; ++d) {
                const qsizetype reach = last - d;
                step(v, d, k1 - reach, k1 + reach);
                steps.push_back(v.window(k1 - reach, k1 + reach));
            }
            for (qsizetype d = last; d >= first; --d) backStep(steps[size_t(d - first)], d, p, reversed);
            return p;
        }

        const qsizetype middle = first + span / 2;
        Point atMiddle;
        {
            Frontier v = before.window(k1 - span, k1 + span);
            for (qsizetype d = first; d < middle; ++d) step(v, d, k1 - (last - d), k1 + (last - d));
            const qsizetype reach = last - middle + 1;
            atMiddle = walkBack(v.window(k1 - reach, k1 + reach), middle, last, p, reversed);
        }
        return walkBack(before, first, middle - 1, atMiddle, reversed);
    }

    std::span<const int> a_;
    std::span<const int> b_;
    qsizetype n_;
    qsizetype m_;
    Limits limits_;
};

}  // namespace

Limits defaultLimits(qsizetype firstLength, qsizetype secondLength)
{
    // 2^25 units take about 0.1 s; a search that needs more compares texts with so little in
    // common that one hunk for the rest says as much.
    return {(qsizetype(1) << 25) + 8 * (firstLength + secondLength), 32};
}

std::vector<Match> matches(std::span<const int> a, std::span<const int> b, const Limits& limits)
{
    return Search(a, b, limits).run();
}

}  // namespace scrivlet::myers
