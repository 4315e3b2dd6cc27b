#include "app/spelling/personal_words.h"

#include "shared/utf8.h"

#include <fstream>
#include <iterator>

namespace tavrik {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<std::string> read_personal_words(const std::optional<std::filesystem::path>& config_home) {
    if (!config_home) return {};
    std::ifstream in(*config_home / kPersonalWordsFile, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad() || !is_utf8(bytes)) return {};
    std::vector<std::string> words;
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const auto line = trimmed(rest.substr(0, end));
        if (!line.empty()) words.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return words;
}

}  // namespace tavrik
