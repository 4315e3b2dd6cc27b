#include "editor/parse/line_shift.h"

namespace tavrik {

namespace {

std::optional<std::uint64_t> moved(std::uint64_t x, const LineEdit& edit) {
    if (edit.e >= edit.d) {
        std::uint64_t grow = edit.e - edit.d;
        if (x > UINT64_MAX - grow) return std::nullopt;
        return x + grow;
    }
    std::uint64_t shrink = edit.d - edit.e;
    if (x < shrink) return std::nullopt;
    return x - shrink;
}

}  // namespace

std::optional<std::uint64_t> shift_line(std::uint64_t x, const LineEdit& edit) {
    if (x < edit.c) return x;
    if (x < edit.d) return std::nullopt;
    return moved(x, edit);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> shift_item(std::uint64_t a, std::uint64_t b,
                                                                  const LineEdit& edit) {
    if (b <= edit.c) return std::pair{a, b};
    if (a >= edit.d) {
        auto na = moved(a, edit);
        auto nb = moved(b, edit);
        if (!na || !nb) return std::nullopt;
        return std::pair{*na, *nb};
    }
    if (a <= edit.c && b >= edit.d) {
        auto nb = moved(b, edit);
        if (!nb) return std::nullopt;
        return std::pair{a, *nb};
    }
    return std::nullopt;
}

}  // namespace tavrik
