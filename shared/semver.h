#pragma once
// Semantic versions (major.minor.patch, pre-release, build) and version requirements:
// comparators separated by commas, each an optional =, >, >=, <, <=, ~ or ^ and a version
// whose minor and patch may be left out or written as wildcards; no operator means ^.
// The readers' messages reach plugin authors unchanged.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct SemVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre;    // dot-separated identifiers, empty for a release
    std::string build;  // ignored by comparisons
};

Result<SemVersion> parse_version(std::string_view text);
std::string format_version(const SemVersion& version);
// Precedence: build ignored, a release above its pre-releases, identifiers compared as
// numbers when numeric, numbers below other identifiers.
std::strong_ordering compare_versions(const SemVersion& a, const SemVersion& b);

enum class VersionOp : std::uint8_t { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard };

struct VersionComparator {
    VersionOp op = VersionOp::Caret;
    std::uint64_t major = 0;
    std::optional<std::uint64_t> minor;
    std::optional<std::uint64_t> patch;
    std::string pre;
};

struct VersionReq {
    std::vector<VersionComparator> comparators;  // empty: "*", any version
};

Result<VersionReq> parse_version_req(std::string_view text);
// Every comparator holds; a pre-release version matches only when a comparator names the
// same major.minor.patch with a pre-release.
bool version_matches(const VersionReq& req, const SemVersion& version);

}  // namespace tavrik
