#pragma once
// A note as one self-contained web page: its pictures and media embedded as data, written
// where the user picks, or into a private folder and opened in the browser to print.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/export/export_resolver.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

struct App;
struct DiagramRegistry;
class Fs;
struct LinkLookup;

// Pictures and media larger than this are not embedded.
inline constexpr std::uint64_t kEmbedLimit = 26'214'400;

// What the page writer asks of the application for one note. Formulas and drawn blocks are
// drawn as inline SVG by the diagram registry's renderers, on the calling thread; without a
// renderer for them they keep their text.
class PageResolver final : public ExportResolver {
public:
    PageResolver(std::string macros, std::shared_ptr<Fs> fs, const LinkLookup& lookup, std::filesystem::path note,
                 const DiagramRegistry* diagrams = nullptr, EditorColors colors = {});

    std::optional<std::string> math(std::string_view formula, std::uint8_t display) override;
    std::optional<std::string> drawn_block(std::string_view language, std::string_view source) override;
    std::optional<std::string> image(std::string_view target) override;
    std::optional<std::string> media(std::string_view target) override;

    const std::string& macros() const { return macros_; }

private:
    // The vault path of a file the note names, when it lies in the vault.
    std::optional<std::string> resolve(std::string_view target) const;

    std::string macros_;
    std::shared_ptr<Fs> fs_;
    const LinkLookup& lookup_;
    std::filesystem::path note_;
    const DiagramRegistry* diagrams_;
    EditorColors colors_;
};

// The resolver for the note: the app's math macros, a line break, then the note's own.
std::unique_ptr<PageResolver> render_page(const App& app, const std::filesystem::path& note, std::string_view text);

// "file://" (or "file:///" before a path that does not start with "/") and the path with every
// byte but letters, digits and "-./:_~" percent-encoded.
std::string file_url(const std::filesystem::path& path);

// Exports the note's current text as a page where the user picks, or, to print, writes it into
// a private temporary folder and opens it in the browser.
void export_web_page(App& app, const std::filesystem::path& note, bool print, double now);

}  // namespace tavrik
