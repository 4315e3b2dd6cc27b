#include "script/script_lint.h"

#include <algorithm>
#include <system_error>

#include "fs/disk_file.h"
#include "shared/utf8.h"

namespace tavrik::script {

namespace fs = std::filesystem;

namespace {

// The text cut into characters: a UTF-8 sequence each, a stray byte on its own.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + n > text.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_name(std::string_view s) {
    if (s.empty() || !(ascii_letter(s[0]) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '_'; });
}

// A pattern on text, a boolean or a number.
bool literal_pattern(std::string_view p) {
    if (p.size() >= 2 && p.front() == '"' && p.back() == '"') return true;
    if (p == "true" || p == "false") return true;
    if (!p.empty() && p.front() == '-') p.remove_prefix(1);
    if (p.empty() || !ascii_digit(p[0])) return false;
    return std::all_of(p.begin(), p.end(),
                       [](char c) { return ascii_letter(c) || ascii_digit(c) || c == '.' || c == '_'; });
}

// Whether a statement is `let NAME` followed by `:` or `=`.
bool declares(std::string_view statement, std::string_view name) {
    if (!statement.starts_with("let ")) return false;
    std::string_view rest = statement.substr(4);
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    if (!rest.starts_with(name)) return false;
    rest.remove_prefix(name.size());
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    return !rest.empty() && (rest.front() == ':' || rest.front() == '=');
}

std::string finding(std::string_view path, std::size_t line, std::string_view name) {
    std::string n(name);
    return std::string(path) + ":" + std::to_string(line) + ": this arm's block ends in `" + n +
           "`, a variable of its own: in a match on text or a number, Rune 0.14 gives nothing for it. Build the "
           "value in a function, or end the block in a call.";
}

}  // namespace

std::string blank_script_text(std::string_view text) {
    const std::vector<std::string_view> ch = characters(text);
    const std::size_t n = ch.size();
    std::string out;
    out.reserve(text.size());
    auto copy = [&](std::size_t i) { out += ch[i]; };
    auto blank = [&](std::size_t i) {
        if (ch[i] == "\n") out += '\n';
        else out.append(ch[i].size(), ' ');
    };
    enum class State { Code, Text, Template, Line, Block } state = State::Code;
    for (std::size_t i = 0; i < n;) {
        const std::string_view c = ch[i];
        switch (state) {
        case State::Code:
            if (c == "\"" || c == "`") {
                copy(i++);
                state = c == "\"" ? State::Text : State::Template;
            } else if (c == "/" && i + 1 < n && (ch[i + 1] == "/" || ch[i + 1] == "*")) {
                state = ch[i + 1] == "/" ? State::Line : State::Block;
                blank(i);
                blank(i + 1);
                i += 2;
            } else if (c == "'" && ((i + 1 < n && ch[i + 1] == "\\") || (i + 2 < n && ch[i + 2] == "'"))) {
                // A character literal closes within the 11 characters after its opening quote.
                const std::size_t from = ch[i + 1] == "\\" ? i + 3 : i + 1;
                std::size_t close = n;
                for (std::size_t j = from; j <= i + 11 && j < n; ++j) {
                    if (ch[j] == "'") {
                        close = j;
                        break;
                    }
                }
                copy(i);
                if (close == n) {
                    ++i;
                    break;
                }
                for (std::size_t k = i + 1; k < close; ++k) blank(k);
                copy(close);
                i = close + 1;
            } else {
                copy(i++);
            }
            break;
        case State::Text:
        case State::Template:
            if (c == "\\") {
                blank(i++);
                if (i < n) blank(i++);
            } else if (c == (state == State::Text ? "\"" : "`")) {
                copy(i++);
                state = State::Code;
            } else {
                blank(i++);
            }
            break;
        case State::Line:
            if (c == "\n") state = State::Code;
            blank(i++);
            break;
        case State::Block:
            if (c == "*" && i + 1 < n && ch[i + 1] == "/") {
                blank(i);
                blank(i + 1);
                i += 2;
                state = State::Code;
            } else {
                blank(i++);
            }
            break;
        }
    }
    return out;
}

std::vector<std::string> lint_script(std::string_view path, std::string_view text) {
    const std::string blanked = blank_script_text(text);
    const std::string_view b = blanked;
    std::vector<std::string> findings;
    for (std::size_t arrow = b.find("=>"); arrow != std::string_view::npos; arrow = b.find("=>", arrow + 2)) {
        std::size_t open = arrow + 2;
        while (open < b.size() && is_space(b[open])) ++open;
        if (open >= b.size() || b[open] != '{') continue;

        const std::size_t before = b.find_last_of(",\n;{", arrow == 0 ? 0 : arrow - 1);
        const std::size_t start = before == std::string_view::npos || arrow == 0 ? 0 : before + 1;
        std::string_view pattern = trim(b.substr(start, arrow - start));
        if (std::size_t guard = pattern.find(" if "); guard != std::string_view::npos)
            pattern = trim(pattern.substr(0, guard));
        if (!literal_pattern(pattern)) continue;

        std::size_t depth = 0, close = open;
        for (; close < b.size(); ++close) {
            if (b[close] == '{') ++depth;
            else if (b[close] == '}' && --depth == 0) break;
        }
        if (close >= b.size()) continue;
        const std::string_view body = b.substr(open + 1, close - open - 1);

        std::vector<std::string_view> statements;
        std::size_t nesting = 0, piece = 0;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const char c = body[i];
            if (c == '(' || c == '[' || c == '{') ++nesting;
            else if ((c == ')' || c == ']' || c == '}') && nesting > 0) --nesting;
            else if (c == ';' && nesting == 0) {
                statements.push_back(trim(body.substr(piece, i - piece)));
                piece = i + 1;
            }
        }
        const std::string_view tail = trim(body.substr(piece));
        if (!is_name(tail) || tail == "true" || tail == "false" || tail == "None" || tail == "self") continue;
        if (statements.empty()) continue;
        if (std::none_of(statements.begin(), statements.end(),
                         [&](std::string_view s) { return declares(s, tail); }))
            continue;
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(b.begin(), b.begin() + arrow, '\n'));
        findings.push_back(finding(path, line, tail));
    }
    return findings;
}

void collect_script_files(const fs::path& plugin_folder, const fs::path& folder, std::vector<ScriptFile>& files,
                          int level) {
    if (level > MAX_LINT_FOLDER_DEPTH) return;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec || files.size() >= MAX_LINT_FILES) return;
        const fs::path& entry = it->path();
        const fs::file_status status = it->symlink_status(ec);
        if (ec || fs::is_symlink(status)) continue;
        const std::string name = entry.filename().string();
        if (fs::is_directory(status)) {
            if (!name.starts_with(".")) collect_script_files(plugin_folder, entry, files, level + 1);
            continue;
        }
        if (!fs::is_regular_file(status) || name.size() <= 3 || !name.ends_with(".rn")) continue;
        FsResult<std::string> text = read_disk_file(entry);
        if (!text || !is_utf8(*text)) continue;
        fs::path relative = entry.lexically_relative(plugin_folder);
        if (relative.empty() || *relative.begin() == "..") relative = entry;
        std::string path = relative.generic_string();
        if (!is_utf8(path)) path = lossy_utf8(path);
        std::replace(path.begin(), path.end(), '\\', '/');
        files.push_back({std::move(path), std::move(*text)});
    }
}

LintReport lint_plugin_scripts(const fs::path& plugin_folder) {
    std::vector<ScriptFile> files;
    collect_script_files(plugin_folder, plugin_folder, files, 0);
    std::sort(files.begin(), files.end(), [](const ScriptFile& a, const ScriptFile& b) {
        return a.path != b.path ? a.path < b.path : a.text < b.text;
    });
    LintReport report;
    report.ran = true;
    for (const ScriptFile& file : files) {
        for (std::string& f : lint_script(file.path, file.text)) report.findings.push_back(std::move(f));
    }
    return report;
}

}  // namespace tavrik::script
