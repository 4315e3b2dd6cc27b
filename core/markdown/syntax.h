#pragma once
// Extra inline syntaxes contributed by plugins: text between an opening and a closing
// marker, drawn in a look of the plugin's choosing.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct SyntaxStyle {
    std::optional<std::string> color;
    std::optional<std::string> background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool mono = false;

    friend bool operator==(const SyntaxStyle&, const SyntaxStyle&) = default;
};

// One match: byte offsets into the searched text.
struct SyntaxSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t content_start = 0;
    std::size_t content_end = 0;

    friend bool operator==(const SyntaxSpan&, const SyntaxSpan&) = default;
};

// Immutable once built; shared by parses on several threads.
class SyntaxRule {
public:
    virtual ~SyntaxRule() = default;
    virtual std::string name() const = 0;
    virtual SyntaxStyle style() const = 0;
    // Appends the matches in text order; spans may already hold other rules' matches.
    virtual void find_spans(std::string_view text, std::vector<SyntaxSpan>& spans) const = 0;
};

// The fields of a manifest's "syntax" entry.
struct SyntaxSpec {
    std::string name;
    std::string open;
    std::string close;
    std::optional<std::string> color;
    std::optional<std::string> background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool mono = false;
};

// The rule built from a manifest entry: plain byte matching, no escapes.
class PluginSyntaxRule final : public SyntaxRule {
public:
    explicit PluginSyntaxRule(SyntaxSpec spec) : spec_(std::move(spec)) {}
    std::string name() const override { return spec_.name; }
    SyntaxStyle style() const override;
    void find_spans(std::string_view text, std::vector<SyntaxSpan>& spans) const override;

private:
    SyntaxSpec spec_;
};

}  // namespace tavrik
