#include "core/export/html_page.h"

#include <fmt/format.h>

#include "core/commonmark/html_writer.h"
#include "core/export/export_events.h"
#include "core/markdown/parse.h"
#include "core/markdown/plain.h"

namespace tavrik {

const std::string_view page_style_sheet = R"css(
:root { color-scheme: light; --text: #1f2328; --muted: #59636e; --line: #d1d9e0; --soft: #f6f8fa; --accent: #7c5cff; }
* { box-sizing: border-box; }
body { margin: 0; background: #fff; color: var(--text); font: 16px/1.6 -apple-system, BlinkMacSystemFont, "Segoe UI", "Noto Sans", Helvetica, Arial, sans-serif; }
main { max-width: 46rem; margin: 0 auto; padding: 3rem 1.5rem; }
h1, h2, h3, h4, h5, h6 { line-height: 1.25; margin: 1.6em 0 0.6em; }
h1 { font-size: 2em; }
h2 { font-size: 1.5em; }
h3 { font-size: 1.25em; }
p, ul, ol, table, pre, blockquote, .callout, figure { margin: 0 0 1em; }
a { color: var(--accent); }
code, pre { font-family: ui-monospace, SFMono-Regular, Menlo, Consolas, monospace; font-size: 0.9em; }
code { background: var(--soft); padding: 0.1em 0.35em; border-radius: 4px; }
pre { background: var(--soft); padding: 0.9em 1em; border-radius: 6px; overflow-x: auto; }
pre code { background: none; padding: 0; border-radius: 0; font-size: inherit; }
blockquote { border-left: 3px solid var(--line); padding: 0 1em; color: var(--muted); }
table { border-collapse: collapse; }
th, td { border: 1px solid var(--line); padding: 0.35em 0.7em; }
th { background: var(--soft); }
img, svg, video { max-width: 100%; height: auto; }
audio { width: 100%; max-width: 32rem; }
figure.picture { text-align: center; }
hr { border: 0; border-top: 1px solid var(--line); margin: 2em 0; }
mark { background: #fff3a3; padding: 0 0.1em; }
.tag { color: var(--accent); background: #efeaff; border-radius: 999px; padding: 0.05em 0.5em; font-size: 0.9em; }
.wikilink { color: var(--accent); }
.embed { color: var(--muted); font-style: italic; }
.math { display: inline-block; vertical-align: middle; }
.math.display { display: block; text-align: center; margin: 1em 0; }
li:has(> input[type="checkbox"]) { list-style: none; }
li > input[type="checkbox"] { margin: 0 0.5em 0 -1.4em; vertical-align: middle; }
.columns { display: flex; gap: 1.5rem; }
.column { flex: 1 1 0; min-width: 0; }
.callout { --kind: #4f7cff; border-left: 4px solid var(--kind); background: color-mix(in srgb, var(--kind) 8%, white); border-radius: 4px; padding: 0.6em 1em; }
.callout > :last-child { margin-bottom: 0; }
.callout-title { font-weight: 600; color: var(--kind); margin: 0 0 0.3em; }
.callout[data-kind="tip"], .callout[data-kind="success"], .callout[data-kind="check"], .callout[data-kind="done"] { --kind: #1a7f37; }
.callout[data-kind="warning"], .callout[data-kind="caution"], .callout[data-kind="attention"] { --kind: #bf5700; }
.callout[data-kind="danger"], .callout[data-kind="error"], .callout[data-kind="bug"], .callout[data-kind="failure"] { --kind: #cf222e; }
.callout[data-kind="question"], .callout[data-kind="help"], .callout[data-kind="faq"] { --kind: #9a6700; }
.callout[data-kind="example"] { --kind: #8250df; }
.callout[data-kind="quote"], .callout[data-kind="cite"] { --kind: #59636e; }
@media print {
main { max-width: none; padding: 0; }
pre, figure, table, .callout, img, svg { break-inside: avoid; }
h1, h2, h3, h4 { break-after: avoid; }
a { color: inherit; }
}
)css";

namespace {

constexpr std::string_view PRINT_SCRIPT =
    "\n<script>addEventListener(\"load\", () => print());</script>";

constexpr std::string_view PAGE = R"(<!doctype html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="tavrik">
<title>{}</title>
<style>{}</style>{}
</head>
<body>
<main>
{}</main>
</body>
</html>
)";

// Adjacent text events as one, so the rewrite sees each run of plain text whole.
std::vector<commonmark::Event> merged_events(std::string_view text) {
    commonmark::Options options;
    options.tables = true;
    options.footnotes = true;
    options.strikethrough = true;
    options.tasklists = true;
    options.math = true;
    options.wikilinks = true;
    std::vector<commonmark::Event> out;
    commonmark::Parser parser(text, options);
    commonmark::Event e;
    while (parser.next(e)) {
        if (e.kind == commonmark::EventKind::Text && !out.empty() &&
            out.back().kind == commonmark::EventKind::Text) {
            commonmark::Event& last = out.back();
            last.text = commonmark::Str::owned(last.text.str() + e.text.str());
            last.range.end = e.range.end;
            continue;
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace

std::string expand_layout_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    const auto parsed = parse_markdown(text, default_parse_options());
    std::string out;
    out.reserve(text.size() + 64);
    const std::size_t n = std::min(lines.size(), parsed.size());
    for (std::size_t i = 0; i < n; ++i) {
        const ParsedLine& p = parsed[i];
        switch (p.role.code) {
            case RoleCode::ColumnsOpen:
                out += "<div class=\"columns\">\n";
                break;
            case RoleCode::ColumnOpenWidth:
                out += fmt::format("<div class=\"column\" style=\"flex: {} 1 0\">\n", p.role.arg);
                break;
            case RoleCode::ColumnOpen:
                out += "<div class=\"column\">\n";
                break;
            case RoleCode::ColumnClose:
            case RoleCode::ColumnsClose:
            case RoleCode::AlignClose:
                out += "\n</div>\n";
                break;
            case RoleCode::AlignOpen: {
                const char* side = p.role.arg == 0   ? ""
                                   : p.role.arg == 1 ? "left"
                                   : p.role.arg == 2 ? "center"
                                                     : "right";
                out += fmt::format("<div style=\"text-align: {}\">\n", side);
                break;
            }
            case RoleCode::PropertyLine:
            case RoleCode::PropertyItem:
                break;
            default:
                if (p.kind != LineKind::FrontMatterLine) out += lines[i];
        }
        out += '\n';
    }
    return out;
}

std::string render_html_page(std::string_view title, std::string_view text,
                             ExportResolver& resolver, bool print) {
    // Comments are the writer's own: a page to share shows none.
    const std::string expanded = expand_layout_lines(without_comments(text));
    const auto events = rewrite_export_events(merged_events(expanded), resolver);
    std::string body;
    body.reserve(text.size() * 2);
    commonmark::write_html(body, events);
    return fmt::format(PAGE, escape_html(title), page_style_sheet,
                       print ? PRINT_SCRIPT : std::string_view(), body);
}

}  // namespace tavrik
