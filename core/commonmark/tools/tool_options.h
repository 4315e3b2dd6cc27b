#pragma once
// Command-line flags shared by the two CommonMark test tools.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/commonmark/event.h"

namespace tavrik::commonmark::tools {

// Returns false (after printing usage) on an unknown flag.
inline bool parse_flags(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tables")
            o->tables = true;
        else if (a == "--footnotes")
            o->footnotes = true;
        else if (a == "--strikethrough")
            o->strikethrough = true;
        else if (a == "--tasklists")
            o->tasklists = true;
        else if (a == "--wikilinks")
            o->wikilinks = true;
        else if (a == "--math")
            o->math = true;
        else if (a == "--all")
            *o = Options{true, true, true, true, true, true};
        else {
            std::fprintf(stderr,
                         "usage: %s [--tables] [--footnotes] [--strikethrough] [--tasklists] "
                         "[--wikilinks] [--math] [--all] < input.md\n",
                         argv[0]);
            return false;
        }
    }
    return true;
}

// All of standard input, read in large blocks straight into the string.
inline std::string read_stdin() {
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::string data;
    std::size_t used = 0;
    for (;;) {
        if (data.size() - used < kBlock) data.resize(std::max(2 * data.size(), used + kBlock));
        std::size_t n = std::fread(data.data() + used, 1, data.size() - used, stdin);
        used += n;
        if (n == 0) break;
    }
    data.resize(used);
    return data;
}

}  // namespace tavrik::commonmark::tools
