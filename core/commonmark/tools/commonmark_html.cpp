// Reads Markdown on stdin and writes its HTML to stdout.
#include <cstdio>

#include "core/commonmark/html_writer.h"
#include "core/commonmark/tools/tool_options.h"

int main(int argc, char** argv) {
    tavrik::commonmark::Options options;
    if (!tavrik::commonmark::tools::parse_flags(argc, argv, &options)) return 2;
    std::string input = tavrik::commonmark::tools::read_stdin();
    std::string html = tavrik::commonmark::render_html(input, options);
    std::fwrite(html.data(), 1, html.size(), stdout);
    return 0;
}
