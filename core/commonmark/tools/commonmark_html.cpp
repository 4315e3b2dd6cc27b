// Reads Markdown on stdin and writes its HTML to stdout.
#include <cstdio>
#include <string>

#include "core/commonmark/html_writer.h"
#include "core/commonmark/tools/tool_options.h"

namespace cm = tavrik::commonmark;

int main(int argc, char** argv) {
    cm::Options options;
    if (!cm::tools::parse_flags(argc, argv, &options)) return 2;
    cm::tools::StdinText input;
    // The HTML goes out in blocks; the writer looks at the last byte it wrote, so that byte
    // stays behind. Small blocks keep the buffer to a few pages of memory.
    constexpr std::size_t kFlush = std::size_t{1} << 14;
    std::string html;
    html.reserve(2 * kFlush);
    cm::HtmlWriter writer(html);
    cm::Parser parser(input.text(), options);
    while (const cm::Event* e = parser.next_in_place()) {
        writer.write(*e);
        if (html.size() >= kFlush) {
            std::fwrite(html.data(), 1, html.size() - 1, stdout);
            html.erase(0, html.size() - 1);
        }
    }
    std::fwrite(html.data(), 1, html.size(), stdout);
    return 0;
}
