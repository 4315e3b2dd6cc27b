#pragma once
// Licence expressions in the SPDX manner ("MIT OR Apache-2.0", "Apache-2.0 WITH
// LLVM-exception", older "MIT/Apache-2.0"): their ids, a copyleft test, a normal form, counts
// over the credited works and the licence files to show for a work.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

// The licence ids in order of appearance, slices of the input; operator words dropped and a
// repeat of the id just before dropped.
std::vector<std::string_view> licence_ids(std::string_view expression);
bool is_copyleft(std::string_view expression);

// The parsed form: an id, "id WITH exception", or an AND / OR over two or more operands.
struct LicenceExpression {
    enum class Kind : std::uint8_t { Id, With, And, Or };
    Kind kind = Kind::Id;
    std::string id;                           // Id and With
    std::string exception;                    // With
    std::vector<LicenceExpression> operands;  // And and Or
    friend bool operator==(const LicenceExpression&, const LicenceExpression&) = default;
};

// Tokens: white space separates, "(" and ")" stand alone, "/" is "OR".
std::vector<std::string> licence_tokens(std::string_view expression);
// WITH binds tighter than AND, AND tighter than OR. None when the tokens are not one whole
// expression.
std::optional<LicenceExpression> parse_licence_expression(std::span<const std::string> tokens);
// Nested operators of the same kind flattened into their parent, operand order kept.
LicenceExpression normal_licence_form(LicenceExpression expression);
// Operators written " AND " and " OR ", with brackets where an OR stands inside an AND.
std::string licence_expression_text(const LicenceExpression& expression);
// The normal form's text; the trimmed input when it does not parse; "Unknown" when empty.
std::string normalize_licence(std::string_view expression);

struct LicenceFile {
    std::string name;
    std::string text;
};

struct CreditedWork {
    std::string name;
    std::string licence;  // an expression
    std::vector<LicenceFile> files;
};

struct LicenceCount {
    std::string licence;
    std::size_t works = 0;
    friend bool operator==(const LicenceCount&, const LicenceCount&) = default;
};

// Works per normal form, most first, ties by text.
std::vector<LicenceCount> credited_licence_counts(std::span<const CreditedWork> works);

// The work's files that are licence files or name one of the expression's ids; all of them
// when none is.
std::vector<std::pair<std::string, std::string>> licence_texts_for(const CreditedWork& work,
                                                                   std::string_view expression);

}  // namespace tavrik
