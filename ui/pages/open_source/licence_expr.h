#pragma once
// Licence expressions as the open-source list shows them ("MIT OR Apache-2.0"): read from
// tokens, the plainest licence chosen wherever there is a choice, and written back as text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

struct LicenceExpr {
    enum class Kind : std::uint8_t { Id, With, And, Or };
    Kind kind = Kind::Id;
    std::string id;         // Id and With
    std::string exception;  // With
    std::vector<LicenceExpr> parts;  // And and Or, two or more
    friend bool operator==(const LicenceExpr&, const LicenceExpr&) = default;
};

// The tokens of a licence text: split at Unicode white space, "(" and ")" tokens of their own,
// and "/" read as the token OR (MIT/Apache-2.0 is MIT OR Apache-2.0).
std::vector<std::string> licence_expr_tokens(std::string_view text);

// Reads one expression from tokens[pos]; pos moves past what was read. OR, AND and WITH are
// read without regard to ASCII case. The caller checks that every token was used.
std::optional<LicenceExpr> parse_licence_expr(std::span<const std::string> tokens, std::size_t& pos);

// Lower is plainer: MIT 0, Apache-2.0 1, ... copyleft families 60 to 90, others 50.
std::uint8_t licence_id_rank(std::string_view id);
std::uint8_t licence_rank(const LicenceExpr& expr);

// Every OR replaced by its plainest part, the first on equal ranks.
LicenceExpr simplify_licence(const LicenceExpr& expr);

// An OR inside an AND is written in parentheses.
std::string licence_text(const LicenceExpr& expr);

// The identifiers in a licence text, in order, as slices of it: words split at Unicode white
// space, "(", ")" and "/", with the words OR, AND and WITH (exactly so) left out.
std::vector<std::string_view> licence_ids(std::string_view text);

// Whether any identifier of the text names a copyleft family (GPL, LGPL, AGPL, MPL, EPL, CDDL,
// EUPL, CC-BY-SA), in any ASCII case.
bool is_copyleft(std::string_view text);

// What the list shows for a work's licence text: the simplified expression when the whole text
// is one; else the text trimmed; "Unknown" when that is empty.
std::string licence_display(std::string_view text);

// The notices of the built-in themes' palettes (0 to 7) and of the math font (8).
inline constexpr std::size_t licence_notice_count = 9;
std::string_view licence_notice(std::size_t number);

struct LicenceNoticeEntry {
    std::string_view name;
    std::uint8_t notice = 0;
};
// Each entry's name with its notice's text, in the entries' order.
std::vector<std::pair<std::string, std::string>> theme_licence_texts(std::span<const LicenceNoticeEntry> entries);

}  // namespace tavrik
