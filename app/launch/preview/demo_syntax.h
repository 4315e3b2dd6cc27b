#pragma once
// What the demo adds to the editor the way a plugin would, under the plugin id "demo": the
// "{{today}}" placeholder shown as the day's date and the "ledger" code language (its mention
// marker "@[name]" is the dashboard's `demo_syntax_rule`).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/syntax.h"
#include "plugin/manifest_reader/raw_manifest.h"

namespace tavrik {

inline constexpr std::string_view kDemoPlugin = "demo";

// Each "{{today}}" (exact, case-sensitive, not overlapping): the whole placeholder as the span,
// the word "today" as its content.
class TodaySyntax final : public SyntaxRule {
public:
    std::string name() const override { return "demo/today"; }
    SyntaxStyle style() const override;
    void find_spans(std::string_view text, std::vector<SyntaxSpan>& spans) const override;
};

// The sample code language "ledger".
LanguageSpec ledger_language();

}  // namespace tavrik
