#include "shared/semver.h"

namespace tavrik {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

struct Cursor {
    std::string_view s;
    std::size_t p = 0;
    bool done() const { return p >= s.size(); }
    char peek() const { return p < s.size() ? s[p] : '\0'; }
};

std::string describe(const Cursor& c) {
    if (c.done()) return "unexpected end of input";
    return std::string("unexpected character '") + c.peek() + "'";
}

Result<std::uint64_t> number(Cursor& c, const char* what) {
    if (!is_digit(c.peek())) return make_error(describe(c) + " while parsing " + what);
    std::size_t start = c.p;
    std::uint64_t v = 0;
    while (is_digit(c.peek())) {
        unsigned d = static_cast<unsigned>(c.peek() - '0');
        if (v > (UINT64_MAX - d) / 10) return make_error(std::string("value of ") + what + " exceeds the largest 64-bit number");
        v = v * 10 + d;
        ++c.p;
    }
    if (c.p - start > 1 && c.s[start] == '0') return make_error(std::string("invalid leading zero in ") + what);
    return v;
}

Result<std::string> identifiers(Cursor& c, const char* what, bool numeric_no_leading_zero) {
    std::size_t start = c.p;
    while (true) {
        std::size_t seg = c.p;
        while (is_ident_char(c.peek())) ++c.p;
        if (c.p == seg) {
            if (c.done() || c.peek() == '.') return make_error(std::string("empty identifier segment in ") + what);
            return make_error(describe(c) + " while parsing " + what);
        }
        std::string_view id = c.s.substr(seg, c.p - seg);
        bool numeric = true;
        for (char ch : id) numeric = numeric && is_digit(ch);
        if (numeric_no_leading_zero && numeric && id.size() > 1 && id[0] == '0')
            return make_error(std::string("invalid leading zero in ") + what);
        if (c.peek() != '.') break;
        ++c.p;
    }
    return std::string(c.s.substr(start, c.p - start));
}

// Pre-release and build after a full version.
Result<void> suffixes(Cursor& c, std::string& pre, std::string* build) {
    if (c.peek() == '-') {
        ++c.p;
        auto r = identifiers(c, "pre-release identifier", true);
        if (!r) return std::move(r).take_error();
        pre = std::move(r).value();
    }
    if (c.peek() == '+') {
        if (!build) return make_error("unexpected character '+' after version");
        ++c.p;
        auto r = identifiers(c, "build metadata", false);
        if (!r) return std::move(r).take_error();
        *build = std::move(r).value();
    }
    return {};
}

int compare_identifiers(std::string_view a, std::string_view b) {
    // Whole dotted lists; an empty list (a release) ranks above any pre-release.
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
    std::size_t i = 0, j = 0;
    while (true) {
        if (i > a.size() && j > b.size()) return 0;
        if (i > a.size()) return -1;
        if (j > b.size()) return 1;
        std::size_t ea = a.find('.', i), eb = b.find('.', j);
        if (ea == std::string_view::npos) ea = a.size();
        if (eb == std::string_view::npos) eb = b.size();
        std::string_view x = a.substr(i, ea - i), y = b.substr(j, eb - j);
        bool nx = !x.empty(), ny = !y.empty();
        for (char ch : x) nx = nx && is_digit(ch);
        for (char ch : y) ny = ny && is_digit(ch);
        if (nx && ny) {
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (x != y) return x < y ? -1 : 1;
        } else if (nx != ny) {
            return nx ? -1 : 1;
        } else if (x != y) {
            return x < y ? -1 : 1;
        }
        i = ea + 1;
        j = eb + 1;
    }
}

int cmp(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : a > b ? 1 : 0; }

bool matches_exact(const VersionComparator& c, const SemVersion& v) {
    if (v.major != c.major) return false;
    if (c.minor && v.minor != *c.minor) return false;
    if (c.patch && v.patch != *c.patch) return false;
    return v.pre == c.pre;
}

// v above c, a part left out of c matching anything there.
bool matches_greater(const VersionComparator& c, const SemVersion& v) {
    if (v.major != c.major) return v.major > c.major;
    if (!c.minor) return false;
    if (v.minor != *c.minor) return v.minor > *c.minor;
    if (!c.patch) return false;
    if (v.patch != *c.patch) return v.patch > *c.patch;
    return compare_identifiers(v.pre, c.pre) > 0;
}

bool matches_less(const VersionComparator& c, const SemVersion& v) {
    if (v.major != c.major) return v.major < c.major;
    if (!c.minor) return false;
    if (v.minor != *c.minor) return v.minor < *c.minor;
    if (!c.patch) return false;
    if (v.patch != *c.patch) return v.patch < *c.patch;
    return compare_identifiers(v.pre, c.pre) < 0;
}

bool patch_at_least(const VersionComparator& c, const SemVersion& v) {
    if (v.patch != *c.patch) return v.patch > *c.patch;
    return compare_identifiers(v.pre, c.pre) >= 0;
}

bool matches_tilde(const VersionComparator& c, const SemVersion& v) {
    if (v.major != c.major) return false;
    if (c.minor && v.minor != *c.minor) return false;
    if (c.patch) return patch_at_least(c, v);
    return true;
}

bool matches_caret(const VersionComparator& c, const SemVersion& v) {
    if (v.major != c.major) return false;
    if (!c.minor) return true;
    if (!c.patch) {
        if (c.major > 0) return v.minor >= *c.minor;
        return v.minor == *c.minor;
    }
    if (c.major > 0) {
        if (v.minor != *c.minor) return v.minor > *c.minor;
        return patch_at_least(c, v);
    }
    if (*c.minor > 0) {
        if (v.minor != *c.minor) return false;
        return patch_at_least(c, v);
    }
    if (v.minor != *c.minor || v.patch != *c.patch) return false;
    return compare_identifiers(v.pre, c.pre) >= 0;
}

bool comparator_matches(const VersionComparator& c, const SemVersion& v) {
    switch (c.op) {
        case VersionOp::Exact: return matches_exact(c, v);
        case VersionOp::Greater: return matches_greater(c, v);
        case VersionOp::GreaterEq: return matches_exact(c, v) || matches_greater(c, v);
        case VersionOp::Less: return matches_less(c, v);
        case VersionOp::LessEq: return matches_exact(c, v) || matches_less(c, v);
        case VersionOp::Tilde: return matches_tilde(c, v);
        case VersionOp::Caret: return matches_caret(c, v);
        case VersionOp::Wildcard:
            return v.major == c.major && (!c.minor || v.minor == *c.minor);
    }
    return false;
}

void skip_space(Cursor& c) {
    while (c.peek() == ' ' || c.peek() == '\t') ++c.p;
}

bool is_wild(char ch) { return ch == '*' || ch == 'x' || ch == 'X'; }

Result<VersionComparator> comparator(Cursor& c) {
    VersionComparator out;
    bool explicit_op = true;
    if (c.s.substr(c.p, 2) == ">=") { out.op = VersionOp::GreaterEq; c.p += 2; }
    else if (c.s.substr(c.p, 2) == "<=") { out.op = VersionOp::LessEq; c.p += 2; }
    else if (c.peek() == '>') { out.op = VersionOp::Greater; ++c.p; }
    else if (c.peek() == '<') { out.op = VersionOp::Less; ++c.p; }
    else if (c.peek() == '=') { out.op = VersionOp::Exact; ++c.p; }
    else if (c.peek() == '~') { out.op = VersionOp::Tilde; ++c.p; }
    else if (c.peek() == '^') { out.op = VersionOp::Caret; ++c.p; }
    else explicit_op = false;
    skip_space(c);
    if (is_wild(c.peek())) return make_error("unexpected wildcard in a comparator with a version");
    auto major = number(c, "major version number");
    if (!major) return std::move(major).take_error();
    out.major = *major;
    bool wild = false;
    for (int part = 0; part < 2 && c.peek() == '.'; ++part) {
        ++c.p;
        if (is_wild(c.peek())) {
            ++c.p;
            wild = true;
            if (part == 0 && c.peek() == '.') {
                ++c.p;
                if (!is_wild(c.peek())) return make_error(describe(c) + " after a wildcard, expected a wildcard");
                ++c.p;
            }
            break;
        }
        if (wild) return make_error("unexpected version number after a wildcard");
        auto n = number(c, part == 0 ? "minor version number" : "patch version number");
        if (!n) return std::move(n).take_error();
        (part == 0 ? out.minor : out.patch) = *n;
    }
    if (wild) {
        if (explicit_op && out.op != VersionOp::Exact && out.op != VersionOp::Caret && out.op != VersionOp::Tilde)
            return make_error("a wildcard goes only with =, ~ or ^ or no operator");
        out.op = VersionOp::Wildcard;
        return out;
    }
    if (out.patch) {
        auto r = suffixes(c, out.pre, nullptr);
        if (!r) return std::move(r).take_error();
    } else if (c.peek() == '-') {
        return make_error("a pre-release goes only with a full major.minor.patch version");
    }
    (void)explicit_op;
    return out;
}

}  // namespace

Result<SemVersion> parse_version(std::string_view text) {
    Cursor c{text};
    if (text.empty()) return make_error("empty string, expected a semantic version");
    SemVersion v;
    auto major = number(c, "major version number");
    if (!major) return std::move(major).take_error();
    if (c.peek() != '.') return make_error(describe(c) + " after major version number, expected '.'");
    ++c.p;
    auto minor = number(c, "minor version number");
    if (!minor) return std::move(minor).take_error();
    if (c.peek() != '.') return make_error(describe(c) + " after minor version number, expected '.'");
    ++c.p;
    auto patch = number(c, "patch version number");
    if (!patch) return std::move(patch).take_error();
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    auto r = suffixes(c, v.pre, &v.build);
    if (!r) return std::move(r).take_error();
    if (!c.done()) return make_error(describe(c) + " after the version");
    return v;
}

std::string format_version(const SemVersion& v) {
    std::string out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    if (!v.pre.empty()) out += "-" + v.pre;
    if (!v.build.empty()) out += "+" + v.build;
    return out;
}

std::strong_ordering compare_versions(const SemVersion& a, const SemVersion& b) {
    int r = cmp(a.major, b.major);
    if (!r) r = cmp(a.minor, b.minor);
    if (!r) r = cmp(a.patch, b.patch);
    if (!r) r = compare_identifiers(a.pre, b.pre);
    return r < 0 ? std::strong_ordering::less : r > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

Result<VersionReq> parse_version_req(std::string_view text) {
    Cursor c{text};
    VersionReq req;
    skip_space(c);
    if (c.done()) return make_error("empty string, expected a version requirement");
    if (is_wild(c.peek())) {
        ++c.p;
        skip_space(c);
        if (!c.done()) return make_error(describe(c) + " after a wildcard requirement");
        return req;
    }
    while (true) {
        auto comp = comparator(c);
        if (!comp) return std::move(comp).take_error();
        req.comparators.push_back(std::move(comp).value());
        skip_space(c);
        if (c.done()) break;
        if (c.peek() != ',') return make_error(describe(c) + " after a comparator, expected ','");
        ++c.p;
        skip_space(c);
        if (req.comparators.size() > 32) return make_error("more than 32 comparators");
    }
    return req;
}

bool version_matches(const VersionReq& req, const SemVersion& v) {
    for (const auto& c : req.comparators)
        if (!comparator_matches(c, v)) return false;
    if (v.pre.empty()) return true;
    for (const auto& c : req.comparators)
        if (c.op != VersionOp::Wildcard && c.major == v.major && c.minor == v.minor && c.patch == v.patch && !c.pre.empty())
            return true;
    return false;
}

}  // namespace tavrik
