#include "shared/diff_sequences.h"

#include <limits>

namespace tavrik {
namespace {

using Diag = std::ptrdiff_t;

// Finds changed elements of a and b by Myers' divide-and-conquer over the middle snake, and
// marks them; unmarked elements of a and b pair up in order and are equal.
class Differ {
public:
    Differ(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
           DiffClock::time_point deadline)
        : a_(a), b_(b), deadline_(deadline), deleted_(a.size(), false),
          inserted_(b.size(), false),
          offset_(static_cast<Diag>(b.size()) + 1),
          forward_(a.size() + b.size() + 3), backward_(a.size() + b.size() + 3) {}

    void compare(Diag x0, Diag x1, Diag y0, Diag y1) {
        while (x0 < x1 && y0 < y1 && a_[x0] == b_[y0]) { ++x0; ++y0; }
        while (x0 < x1 && y0 < y1 && a_[x1 - 1] == b_[y1 - 1]) { --x1; --y1; }
        if (x0 == x1) {
            mark(inserted_, y0, y1);
        } else if (y0 == y1) {
            mark(deleted_, x0, x1);
        } else {
            Diag xmid = 0, ymid = 0;
            if (!middle(x0, x1, y0, y1, xmid, ymid)) {
                mark(deleted_, x0, x1);
                mark(inserted_, y0, y1);
                return;
            }
            compare(x0, xmid, y0, ymid);
            compare(xmid, x1, ymid, y1);
        }
    }

    std::vector<DiffRun> runs() const {
        std::vector<DiffRun> out;
        auto push = [&out](DiffKind kind, std::size_t n) {
            if (n == 0) return;
            if (!out.empty() && out.back().kind == kind) out.back().count += n;
            else out.push_back({kind, n});
        };
        std::size_t i = 0, j = 0;
        const std::size_t n = a_.size(), m = b_.size();
        while (i < n || j < m) {
            std::size_t same = 0;
            while (i < n && j < m && !deleted_[i] && !inserted_[j]) { ++i; ++j; ++same; }
            push(DiffKind::Equal, same);
            std::size_t del = 0, ins = 0;
            while (i < n && deleted_[i]) { ++i; ++del; }
            while (j < m && inserted_[j]) { ++j; ++ins; }
            push(DiffKind::Delete, del);
            push(DiffKind::Insert, ins);
        }
        return out;
    }

private:
    static void mark(std::vector<bool>& marks, Diag from, Diag to) {
        for (Diag i = from; i < to; ++i) marks[static_cast<std::size_t>(i)] = true;
    }

    Diag& fd(Diag k) { return forward_[static_cast<std::size_t>(k + offset_)]; }
    Diag& bd(Diag k) { return backward_[static_cast<std::size_t>(k + offset_)]; }

    // A point on a shortest path from (x0, y0) to (x1, y1) with edits on both sides of it;
    // false when the deadline passed first. Expects both ranges non-empty and their common
    // prefix and suffix trimmed, so the distance is at least 2 and both halves get smaller.
    bool middle(Diag x0, Diag x1, Diag y0, Diag y1, Diag& xmid, Diag& ymid) {
        const Diag dmin = x0 - y1, dmax = x1 - y0;
        const Diag fmid = x0 - y0, bmid = x1 - y1;
        Diag fmin = fmid, fmax = fmid, bmin = bmid, bmax = bmid;
        const bool odd = ((fmid - bmid) & 1) != 0;
        constexpr Diag kLow = -1;
        constexpr Diag kHigh = std::numeric_limits<Diag>::max();
        fd(fmid) = x0;
        bd(bmid) = x1;
        for (std::size_t round = 1;; ++round) {
            if ((round & 31) == 0 && DiffClock::now() >= deadline_) return false;

            if (fmin > dmin) fd(--fmin - 1) = kLow; else ++fmin;
            if (fmax < dmax) fd(++fmax + 1) = kLow; else --fmax;
            for (Diag d = fmax; d >= fmin; d -= 2) {
                const Diag lo = fd(d - 1), hi = fd(d + 1);
                Diag x = lo >= hi ? lo + 1 : hi;
                Diag y = x - d;
                while (x < x1 && y < y1 && a_[x] == b_[y]) { ++x; ++y; }
                fd(d) = x;
                if (odd && bmin <= d && d <= bmax && bd(d) <= x) {
                    xmid = x;
                    ymid = y;
                    return true;
                }
            }

            if (bmin > dmin) bd(--bmin - 1) = kHigh; else ++bmin;
            if (bmax < dmax) bd(++bmax + 1) = kHigh; else --bmax;
            for (Diag d = bmax; d >= bmin; d -= 2) {
                const Diag lo = bd(d - 1), hi = bd(d + 1);
                Diag x = lo < hi ? lo : hi - 1;
                Diag y = x - d;
                while (x0 < x && y0 < y && a_[x - 1] == b_[y - 1]) { --x; --y; }
                bd(d) = x;
                if (!odd && fmin <= d && d <= fmax && x <= fd(d)) {
                    xmid = x;
                    ymid = y;
                    return true;
                }
            }
        }
    }

    std::span<const std::uint32_t> a_, b_;
    DiffClock::time_point deadline_;
    std::vector<bool> deleted_, inserted_;
    Diag offset_;
    std::vector<Diag> forward_, backward_;
};

}  // namespace

std::vector<DiffRun> diff_sequences(std::span<const std::uint32_t> a,
                                    std::span<const std::uint32_t> b,
                                    DiffClock::time_point deadline) {
    Differ differ(a, b, deadline);
    differ.compare(0, static_cast<Diag>(a.size()), 0, static_cast<Diag>(b.size()));
    return differ.runs();
}

}  // namespace tavrik
