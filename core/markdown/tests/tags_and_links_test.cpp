#include "core/markdown/tags_and_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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


// The direct scan against the full pass. Returns whether the scan read the note itself.
bool expect_scan_equal(std::string_view text) {
    const auto front = front_matter_lines(text);
    const TagsAndLinks parsed = parsed_tags_and_links(text, front);
    EXPECT_EQ(tags_and_links(text, front), parsed) << text;
    const auto scanned = scanned_tags_and_links(text, front);
    if (!scanned) return false;
    EXPECT_EQ(scanned->tags, parsed.tags) << text;
    EXPECT_EQ(scanned->links, parsed.links) << text;
    return true;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path source_dir() {
    const char* dir = TAVRIK_SOURCE_DIR;
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// The Markdown of every example of a spec-format test file (tabs written as arrows).
std::vector<std::string> spec_examples(const std::filesystem::path& path) {
    std::vector<std::string> out;
    const std::string file = read_file(path);
    const std::string fence(32, '`');
    std::size_t pos = 0;
    while ((pos = file.find(fence + " example", pos)) != std::string::npos) {
        const std::size_t start = file.find('\n', pos);
        if (start == std::string::npos) break;
        const std::size_t dot = file.find("\n.\n", start);
        if (dot == std::string::npos) break;
        std::string md = start + 1 <= dot ? file.substr(start + 1, dot + 1 - (start + 1)) : std::string();
        for (std::size_t a = md.find("\u2192"); a != std::string::npos; a = md.find("\u2192", a)) md.replace(a, 3, "\t");
        out.push_back(std::move(md));
        pos = dot;
    }
    return out;
}

// Notes like a generated vault's: front matter, headings, paragraphs with tags, wiki links,
// embeds and inline links, task items and fenced code.
std::string generated_note(std::mt19937& rng, int i) {
    static const char* words[] = {"vault", "index", "note", "link", "project", "meeting", "draft", "plan",
                                  "garden", "review", "idea", "tomorrow", "budget", "reading", "summary"};
    const auto below = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string t;
    if (below(3) > 0) {
        t += "---\ntitle: Note " + std::to_string(i) + "\ntags: [area/" + std::to_string(below(12)) +
             ", status]\nup: \"[[Parent " + std::to_string(below(9)) + "]]\"\n---\n";
    }
    t += "# Heading " + std::to_string(i) + " #h" + std::to_string(below(3)) + "\n\n";
    for (int p = 0, paragraphs = 1 + below(6); p < paragraphs; ++p) {
        for (int w = 0, length = 5 + below(40); w < length; ++w) {
            t += words[below(15)];
            switch (below(14)) {
                case 0: t += " [[Note " + std::to_string(below(50)) + "]]"; break;
                case 1: t += " #topic" + std::to_string(below(30)); break;
                case 2: t += " [ref](Folder%20" + std::to_string(below(40)) + "/Note.md#part)"; break;
                case 3: t += " ![[pic" + std::to_string(below(100)) + ".png]]"; break;
                case 4: t += " [[Note 1|an alias]]"; break;
                case 5: t += " [plain] (x) #Topic/Sub-1"; break;
                case 6: t += " ![pic](img.png) [web](https://e.org/a#b)"; break;
                case 7: t += "\nnext"; break;
                default: break;
            }
            t += w + 1 == length ? ".\n\n" : " ";
        }
        if (below(4) == 0) t += "- [ ] task #todo\n- [x] done [[Note 1|alias]]\n- item #li\n\n";
        if (below(5) == 0) t += "```cpp\nint x = 1; // [[not a link]] #no\n```\n\n";
    }
    return t;
}

TEST(ScannedTagsAndLinks, EqualTheFullPassOnTrickyNotes) {
    // Each is read by the direct scan, so the scan's own reading is what is compared.
    const char* scanned[] = {
        "",
        "#a [[b]] [c](d.md)",
        "---\ntags: [x]\nup: \"[[Parent]]\"\n---\n#y [[z|alias]] ![[pic.png]]",
        "---\ntags: [x]\n...\n#y [[z]]",
        "```\n#no [[no]]\n```\n#yes [[yes]]",
        "```js\n#no\n\n[[no]]\n",
        "# Heading #h [[in heading]]\n## #two\n###### six #6x",
        "- #item [[i]]\n- [ ] #task [[t]]\n- [x] done #d\nlazy #lazy",
        "text\n#second [[line]]\n- item\n# heading",
        "#1 #L12 #L1C2-L3 #a/b/ #-x #é #日本 #1a",
        "x#y [[a#b]] [[a#b|c]] [[ spaced ]] [#inlink](u.md) [t](u.md#h)",
        "[a] [b]c [ ] [x] (paren) ![alt](p.png) ![[e.png|300]] !bang",
        "[x](javascript:alert) [y](https://e.org) [z](mailto:a@b) [w](./rel.md#h)",
        "https://x.org/#frag #tag and #ahttps://x",
        "a %% #hidden [[x]] %% #shown %%#half",
        "a %% [[link]] #tag %%",
        "a ==#hl== a ==b #c==",
        "\"quoted\" #q 'single' #s (#p)",
        "2024 #year\n12x #n",
        "#tag[[link]]#no [[a]]#no",
    };
    for (const char* note : scanned) EXPECT_TRUE(expect_scan_equal(note)) << note;
    // Each holds something the scan leaves to the full pass; the result is the same.
    const char* left[] = {
        "`#code [[c]]`", "    #indented", "> #quote", "| #a | b |\n|---|---|", "$x #m$", "*#em*", "#my_tag",
        "\\#esc", "&amp; #e", "<b>#in</b>", "[r]\n\n[r]: ref.md", "[^1] #f\n\n[^1]: note", ":::columns\n#a\n:::",
        "text\n===", "text\n---", "1. #one", "+ #plus", "  #lead", "#tag\r\n", "~~~\n#x\n~~~", "[[a\nb]]",
        "[a\nb](c)", "[x [[y]]](z)", "[[[a]]", "a]b", "[a](b c)", "[a](<b>)", "[a][b]", "```\n````\n#x",
        "- [x](y)", "- # h", "#\n", "# h #", "\xEF\xBB\xBF#bom", "#a \xFF", "- ", "-x", "~strike~",
        "[[a:::b]] #t", "[x](a:::b) #t", "[a:::](b) #t", "```\n:::\n```\n#t", "```\r\n#x\n```", "```\n#x\r\n```\n#t",
        "---\r\ntags: [x]\r\n---\n#y", "#t\r#u", "a\tb #t",
        // Bracketed text that links nowhere is text, and a tag in it counts.
        "a [b #c] d", "![b #c] d", "[ #t]", "[x#y] #t",
    };
    for (const char* note : left) EXPECT_FALSE(expect_scan_equal(note)) << note;
}

TEST(ScannedTagsAndLinks, EqualTheFullPassOnTheSpecExamples) {
    const std::filesystem::path data = source_dir() / "core/commonmark/tests/data";
    std::vector<std::filesystem::path> files = {source_dir() / "third_party/npm/node_modules/commonmark-spec/spec.txt"};
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        if (entry.path().extension() == ".txt" && entry.path().filename() != "README.md") files.push_back(entry.path());
    }
    std::size_t examples = 0, read = 0;
    for (const auto& file : files) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        for (const std::string& md : spec_examples(file)) {
            ++examples;
            read += expect_scan_equal(md);
            read += expect_scan_equal("---\ntags: [t]\n---\n" + md);
            // Each example after a paragraph and before one, as it sits inside a longer note.
            read += expect_scan_equal("Before #b [[w]]\n" + md + "\nafter #a");
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(examples, 600u);
    // The scan reads the plain examples itself.
    EXPECT_GT(read, 100u);
}

TEST(ScannedTagsAndLinks, EqualTheFullPassOnTheRepositorysNotes) {
    std::size_t notes = 0;
    for (const char* dir : {"app/launch/demo", "app/launch/preview/samples", "core/commonmark/tests/data", "core/export/tests/data"}) {
        const std::filesystem::path root = source_dir() / dir;
        ASSERT_TRUE(std::filesystem::exists(root)) << root;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.path().extension() != ".md") continue;
            const std::string text = read_file(entry.path());
            expect_scan_equal(text);
            // And every line on its own, which reaches the scan where the whole note does not.
            std::size_t start = 0;
            while (start < text.size()) {
                const std::size_t nl = std::min(text.find('\n', start), text.size());
                expect_scan_equal(std::string_view(text).substr(start, nl - start));
                start = nl + 1;
            }
            ++notes;
        }
    }
    EXPECT_GT(notes, 10u);
}

TEST(ScannedTagsAndLinks, ReadGeneratedNotesThemselvesAndEqualTheFullPass) {
    std::mt19937 rng(5);
    for (int i = 0; i < 400; ++i) {
        const std::string note = generated_note(rng, i);
        EXPECT_TRUE(expect_scan_equal(note)) << note;
        if (HasFailure()) break;
    }
}

// Random notes of pieces, most of which the scan reads, some of which it leaves to the pass.
TEST(ScannedTagsAndLinks, EqualTheFullPassOnRandomNotes) {
    const char* pieces[] = {
        "# Heading #h", "#tag", "#a/b", "x#y", "#1", "[[Note]]", "[[Note|alias]]", "![[pic.png]]", "[[a#b]]",
        "[t](Folder%20x/N.md)", "![i](img.png)", "[r]", "[ ]", "- [ ] task", "- [x] done", "- item #li", "```",
        "```py", "text", "", " ", "(p)", "%%", "==", "https://e.org/#x", "#https://x", "é#é", "#日本", "[",
        "]", "|", "`", "$", "*", "_", "[r]: ref.md", "---", "...", "tags: [t, u]", "[[", "]]", "!", "![",
        "[a](b)", "[a](b", "#", "##", "- ", "1.", "2x", "\xC3", ":::", "\t",
    };
    const char* breaks[] = {"\n", "\n", "\n", " ", "", "\n\n"};
    std::mt19937 rng(17);
    std::size_t read = 0;
    constexpr int kRounds = 6000;
    for (int round = 0; round < kRounds; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            if (i) text += breaks[rng() % std::size(breaks)];
            text += pieces[rng() % std::size(pieces)];
        }
        read += expect_scan_equal(text);
        if (HasFailure()) break;
    }
    EXPECT_GT(read, static_cast<std::size_t>(kRounds / 10));
}

}  // namespace
}  // namespace tavrik
