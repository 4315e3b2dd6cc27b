#include "core/markdown/style_tags.h"

#include <algorithm>
#include <string>

#include "core/markdown/html_tags.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

std::vector<TagRange> html_tag_ranges(std::string_view text) {
    std::vector<TagRange> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '<') {
            std::size_t gt = text.find('>', i);
            if (gt == std::string_view::npos) break;
            std::size_t lt = text.rfind('<', gt);
            out.push_back({lt, gt + 1});
            i = gt + 1;
        } else if (c == '`') {
            std::size_t n = 0;
            while (i + n < text.size() && text[i + n] == '`') ++n;
            i += n;
            std::size_t j = i;
            while (true) {
                std::size_t b = text.find('`', j);
                if (b == std::string_view::npos) break;
                std::size_t m = 0;
                while (b + m < text.size() && text[b + m] == '`') ++m;
                if (m == n) {
                    i = b + m;
                    break;
                }
                j = b + m;
            }
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<StyleTagPair> find_style_tags(std::string_view text) {
    struct Open {
        TagRange range;
        std::string name;
    };
    std::vector<Open> stack;
    std::vector<StyleTagPair> pairs;
    for (const TagRange& r : html_tag_ranges(text)) {
        std::string_view tag = text.substr(r.start, r.end - r.start);
        if (auto st = read_style_tag(tag)) {
            stack.push_back({r, st->name});
        } else if (auto name = closing_tag_name(tag)) {
            for (std::size_t k = stack.size(); k-- > 0;) {
                if (stack[k].name == *name) {
                    pairs.push_back({stack[k].range, r});
                    stack.erase(stack.begin() + static_cast<long>(k));
                    break;
                }
            }
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const StyleTagPair& a, const StyleTagPair& b) { return a.open.start < b.open.start; });
    return pairs;
}

std::vector<TagRange> unbalanced_color_tags(std::string_view text) {
    struct Entry {
        std::string name;
        TagRange range;
        bool well_formed;
    };
    std::vector<Entry> stack;
    std::vector<TagRange> out;
    for (const TagRange& r : html_tag_ranges(text)) {
        std::string_view tag = text.substr(r.start, r.end - r.start);
        auto closing = closing_tag_name(tag);
        if (closing && (*closing == "span" || *closing == "font")) {
            bool found = false;
            for (std::size_t k = stack.size(); k-- > 0;) {
                if (stack[k].name == *closing) {
                    stack.erase(stack.begin() + static_cast<long>(k));
                    found = true;
                    break;
                }
            }
            if (!found) out.push_back(r);
            continue;
        }
        std::size_t i = 0;
        while (i < tag.size() && tag[i] == '<') ++i;
        std::size_t e = i;
        while (e < tag.size()) {
            std::size_t j = e;
            char32_t c = decode_utf8(tag, j);
            if (c == '/' || c == '>' || is_white_space(c)) break;
            e = j;
        }
        std::string name = lower_ascii(tag.substr(i, e - i));
        bool self_closing = tag.size() >= 2 && tag.substr(tag.size() - 2) == "/>";
        if ((name == "span" || name == "font") && !self_closing) {
            stack.push_back({name, r, read_style_tag(tag).has_value()});
        }
    }
    for (const Entry& e : stack) {
        if (e.well_formed) out.push_back(e.range);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const TagRange& a, const TagRange& b) { return a.start < b.start; });
    return out;
}

}  // namespace tavrik
