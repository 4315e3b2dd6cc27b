#pragma once
// Command-line flags shared by the two CommonMark test tools.

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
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

inline std::string read_stdin() {
    std::ios::sync_with_stdio(false);
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

}  // namespace tavrik::commonmark::tools
