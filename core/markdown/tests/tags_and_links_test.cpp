#include "core/markdown/tags_and_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/markdown/lines.h"
#include "core/markdown/parse.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {
namespace {

using Strings = std::vector<std::string>;

// The tags as the editor's full parse styles them: front matter first, then the TAG runs of
// every body line, each once by lower-cased form.
Strings parsed_tags(std::string_view text) {
    Strings tags = front_matter_tags(text);
    const auto parsed = parse_markdown(text, default_parse_options());
    const auto ranges = markdown::split_lines(text);
    for (std::size_t l = 0; l < parsed.size(); ++l) {
        if (parsed[l].kind == LineKind::FrontMatterLine) continue;
        for (const StyleRun& r : parsed[l].runs) {
            if (!(r.mask & TAG)) continue;
            std::string_view t = text.substr(ranges[l].start + r.start, r.end - r.start);
            while (!t.empty() && t.front() == '#') t.remove_prefix(1);
            tags.emplace_back(t);
        }
    }
    Strings kept;
    for (std::string& t : tags) {
        if (std::none_of(kept.begin(), kept.end(),
                         [&](const std::string& k) { return mdtext::lower_full(k) == mdtext::lower_full(t); }))
            kept.push_back(std::move(t));
    }
    return kept;
}

void expect_same(std::string_view text) {
    const TagsAndLinks both = tags_and_links(text, front_matter_lines(text));
    EXPECT_EQ(both.tags, parsed_tags(text)) << text;
    EXPECT_EQ(extract_tags(text), parsed_tags(text)) << text;
    EXPECT_EQ(both.links, note_links(text)) << text;
}

TEST(TagsAndLinks, EqualTheSeparateExtractionsOnTrickyNotes) {
    const char* notes[] = {
        "",
        "#a [[b]] [c](d.md)",
        "---\ntags: [x]\nup: \"[[Parent]]\"\n---\n#y [[z|alias]] ![[pic.png]]",
        "---\ntags: [x]\n...\n#y [[z]]",
        "---\r\ntags: [x]\r\n---\r\n#y [[z]]\r\n[r]: target.md\r\n",
        "---\rtags: x\r---\r#y [[z]]",
        "#a $[[in math]]$ [l](m.md) $x #b$",
        "$$\n#no [[inside]]\n$$\n#yes",
        "```\n#no [[no]]\n```\n#yes [[yes]]",
        "    #indented [[code]]\n\n#after",
        "| #a | [[b]] |\n|---|---|\n| [c](d) | #e |",
        ":::columns\n#a [[b]]\n:::\n#c",
        "%% #hidden [[x]] %%\n#shown",
        "https://x.org/#frag #tag <a href=\"#h\">#in</a>",
        "[#inlink](u.md) [[#heading]] [[a#b|c]] <x.md> [ref][r]\n\n[r]: <space y.md>",
        "> #quote [[q]]\n> - #item [ ] [[task]]",
        "#1 #L12 #L1C2-L3 #a/b/ #-x #_y #é #日本",
        "\\#esc `#code` ==#hi== *#em* **[[strong]]**",
        "text\n===\n#setext [[s]]",
        "[x](javascript:alert) [y](https://e.org) [z](mailto:a@b) [w](./rel.md#h)",
        "costs $5 #tag [[a]] [l](m.md)",
        "[a $b](c.md) d$ #t",
        "$ [[x]] $ #y\n$$ [[z]]",
        "`$` [[c]] \\$ #e $",
        "---\n#not: a #tag [[fm]]\ntags:\n  - #listed\n---\n#body",
    };
    for (const char* note : notes) expect_same(note);
}

// Random notes built from pieces that move the parse between block kinds, inline
// constructs and line endings.
TEST(TagsAndLinks, EqualTheSeparateExtractionsOnRandomNotes) {
    const char* pieces[] = {
        "# Heading #h", "#tag", "#a/b", "x#y", "#1", "[[Note]]", "[[Note|alias]]", "![[pic.png]]",
        "[[a#b]]", "[t](Folder%20x/N.md)", "[t](<a b.md>)", "![i](img.png)", "[r]", "[r]: ref.md",
        "`#code [[c]]`", "```", "~~~", "    indented #i", "$", "$$", "$x$", "---", "...", "tags: [t, u]",
        "title: [[T]]", "- item #li", "- [ ] task [[k]]", "> quote #q", "| a | #b |", "|---|---|",
        ":::", "%%", "<div>", "</div>", "https://e.org/#x", "==#hl==", "text", "", " ", "\\#e", "[^1]",
        "[^1]: foot #f", "**", "_", "#\u00a0", "é#é", "<b>#in</b>",
    };
    const char* breaks[] = {"\n", "\n", "\n", " ", "\r\n", "\r", "\n\n"};
    std::mt19937 rng(11);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 10);
        for (int i = 0; i < n; ++i) {
            if (i) text += breaks[rng() % std::size(breaks)];
            text += pieces[rng() % std::size(pieces)];
        }
        expect_same(text);
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace tavrik
