#include "core/export/markup_reading.h"

#include "core/markdown/unicode_text.h"

namespace tavrik::markup {

std::string lowered(std::string_view s) { return mdtext::lower_ascii(s); }

std::optional<Tag> read_tag(std::string_view html, std::size_t lt) {
    Tag t;
    std::size_t i = lt + 1;
    if (i < html.size() && html[i] == '/') {
        t.closing = true;
        ++i;
    }
    const std::size_t name_start = i;
    while (i < html.size() && !mdtext::is_html_space(html[i]) && html[i] != '>' && html[i] != '/')
        ++i;
    t.name = lowered(html.substr(name_start, i - name_start));
    t.head = std::string(html.substr(lt, i - lt));
    while (true) {
        const std::size_t gap = i;
        while (i < html.size() && (mdtext::is_html_space(html[i]) || html[i] == '/')) ++i;
        if (i >= html.size()) return std::nullopt;
        if (html[i] == '>') {
            t.tail = html.substr(gap, i - gap);
            t.end = i + 1;
            return t;
        }
        const std::size_t attr_start = i;
        ++i;  // a name may begin with "="
        while (i < html.size() && !mdtext::is_html_space(html[i]) && html[i] != '/' &&
               html[i] != '>' && html[i] != '=')
            ++i;
        Tag::Attribute a;
        a.name = lowered(html.substr(attr_start, i - attr_start));
        std::size_t j = i;
        while (j < html.size() && mdtext::is_html_space(html[j])) ++j;
        if (j < html.size() && html[j] == '=') {
            ++j;
            while (j < html.size() && mdtext::is_html_space(html[j])) ++j;
            if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
                const std::size_t close = html.find(html[j], j + 1);
                if (close == std::string_view::npos) return std::nullopt;
                a.value = std::string(html.substr(j + 1, close - j - 1));
                j = close + 1;
            } else {
                const std::size_t start = j;
                while (j < html.size() && !mdtext::is_html_space(html[j]) && html[j] != '>') ++j;
                a.value = std::string(html.substr(start, j - start));
            }
            i = j;
        }
        a.written = html.substr(gap, i - gap);
        t.attributes.push_back(std::move(a));
    }
}

std::size_t find_ci(std::string_view hay, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < needle.size(); ++k) {
            if (lower(hay[i + k]) != needle[k]) {
                same = false;
                break;
            }
        }
        if (same) return i;
    }
    return std::string_view::npos;
}

std::optional<std::size_t> comment_end(std::string_view markup, std::size_t lt) {
    const std::string_view rest = markup.substr(lt + 4);
    if (rest.starts_with(">")) return lt + 5;
    if (rest.starts_with("->")) return lt + 6;
    const std::size_t plain = rest.find("-->");
    const std::size_t bang = rest.find("--!>");
    if (plain == std::string_view::npos && bang == std::string_view::npos) return std::nullopt;
    return plain < bang ? lt + 4 + plain + 3 : lt + 4 + bang + 4;
}

}  // namespace tavrik::markup
