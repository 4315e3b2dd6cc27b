#include "plugin/package_list.h"

#include "shared/quote.h"

namespace tavrik {

namespace {

// An optional "+", then digits only, within 64 bits.
bool read_size(std::string_view text, std::uint64_t& out) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

}  // namespace

std::vector<std::string_view> package_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) {
            lines.push_back(text.substr(pos));
            break;
        }
        std::string_view line = text.substr(pos, lf - pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        pos = lf + 1;
    }
    return lines;
}

Result<PackageList> parse_package_list(std::string_view text) {
    std::vector<std::string_view> lines = package_lines(text);
    if (lines.empty() || lines[0] != kPackageFormat)
        return make_error("its list isn't one tavrik knows (another version of the packer?)");
    if (lines.size() < 2 || !lines[1].starts_with("id ")) return make_error("its list doesn't say which plugin it's for");
    if (lines.size() < 3 || !lines[2].starts_with("version "))
        return make_error("its list doesn't say which version it is");
    PackageList list;
    list.id = std::string(lines[1].substr(3));
    list.version = std::string(lines[2].substr(8));
    for (std::size_t i = 3; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (line.empty()) continue;
        std::size_t first = line.find(' ');
        std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos) return make_error("its list has a line tavrik can't read: " + curly_quoted(line));
        PackageEntry entry;
        entry.sha256 = std::string(line.substr(0, first));
        std::string_view size = line.substr(first + 1, second - first - 1);
        if (!read_size(size, entry.size)) return make_error("its list has a size that isn't one: " + curly_quoted(size));
        entry.path = std::string(line.substr(second + 1));
        list.files.push_back(std::move(entry));
    }
    return list;
}

}  // namespace tavrik
