#pragma once
// Command-line flags shared by the two CommonMark test tools.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__unix__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

// All of standard input. A regular file is mapped (no copy); anything else is read in large
// blocks.
class StdinText {
public:
    StdinText() {
#if defined(__unix__)
        struct stat st {};
        if (fstat(0, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            off_t at = lseek(0, 0, SEEK_CUR);
            if (at < 0) at = 0;
            auto len = static_cast<std::size_t>(st.st_size);
            int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
            flags |= MAP_POPULATE;
#endif
            void* p = mmap(nullptr, len, PROT_READ, flags, 0, 0);
            if (p != MAP_FAILED) {
                map_ = p;
                map_len_ = len;
                auto skip = std::min(len, static_cast<std::size_t>(at));
                text_ = std::string_view(static_cast<const char*>(p) + skip, len - skip);
                return;
            }
            buffer_.reserve(len + 1);
        }
#endif
        // Small at first: an empty or short input should not touch a megabyte of fresh pages.
        constexpr std::size_t kBlock = std::size_t{1} << 16;
        std::size_t used = 0;
        for (;;) {
            if (buffer_.size() - used < kBlock)
                buffer_.resize(std::max({2 * buffer_.size(), used + kBlock, buffer_.capacity()}));
            std::size_t n = std::fread(buffer_.data() + used, 1, buffer_.size() - used, stdin);
            used += n;
            if (n == 0) break;
        }
        buffer_.resize(used);
        text_ = buffer_;
    }
    ~StdinText() {
#if defined(__unix__)
        if (map_) munmap(map_, map_len_);
#endif
    }
    StdinText(const StdinText&) = delete;
    StdinText& operator=(const StdinText&) = delete;

    std::string_view text() const {
        return text_;
    }

private:
    std::string buffer_;
    std::string_view text_;
    void* map_ = nullptr;
    std::size_t map_len_ = 0;
};

}  // namespace tavrik::commonmark::tools
