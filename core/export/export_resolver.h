#pragma once
// What the exported page needs beyond the Markdown: formulas and drawn blocks as markup,
// pictures and media as addresses. The application implements it; every operation may
// give none, and the page then falls back to text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

class ExportResolver {
public:
    virtual ~ExportResolver() = default;
    // display: 0 inside a line ("$…$"), 1 on its own ("$$…$$").
    virtual std::optional<std::string> math(std::string_view formula, std::uint8_t display) = 0;
    virtual std::optional<std::string> drawn_block(std::string_view language,
                                                   std::string_view source) = 0;
    virtual std::optional<std::string> image(std::string_view target) = 0;
    virtual std::optional<std::string> media(std::string_view target) = 0;
};

// Resolves nothing: every construct takes its text fallback.
class NoExportResolver final : public ExportResolver {
public:
    std::optional<std::string> math(std::string_view, std::uint8_t) override {
        return std::nullopt;
    }
    std::optional<std::string> drawn_block(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> image(std::string_view) override { return std::nullopt; }
    std::optional<std::string> media(std::string_view) override { return std::nullopt; }
};

}  // namespace tavrik
