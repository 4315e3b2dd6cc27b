#include "plugin/manifest/file_kind.h"

#include <array>

#include "core/markdown/unicode_text.h"

namespace tavrik {

namespace {

struct KindKeys {
    FileKind kind;
    std::vector<std::string_view> keys;
};

const std::array<KindKeys, 7>& kind_table() {
    static const std::array<KindKeys, 7> table{{
        {FileKind::Code,
         {"py", "pyw", "rs", "js", "mjs", "cjs", "jsx", "ts", "tsx", "c", "h", "cc", "cpp", "cxx", "hpp", "hh", "m",
          "mm", "cs", "go", "java", "kt", "kts", "scala", "swift", "rb", "php", "pl", "pm", "lua", "r", "jl", "dart",
          "ex", "exs", "erl", "hs", "ml", "fs", "clj", "elm", "zig", "nim", "v", "sol", "sql", "html", "htm", "css",
          "scss", "sass", "less", "vue", "svelte", "rn", "rune", "asm", "s", "tex", "gradle", "cmake", "mk",
          "dockerfile", "makefile", "justfile", "rakefile", "gemfile", "tf"}},
        {FileKind::Shell, {"sh", "bash", "zsh", "fish", "ksh", "csh", "ps1", "psm1", "bat", "cmd", "command", "nu"}},
        {FileKind::Data,
         {"json", "jsonc", "json5", "ndjson", "ipynb", "yaml", "yml", "toml", "ini", "cfg", "conf", "env", "xml",
          "plist", "csv", "tsv", "lock", "graphql", "proto"}},
        {FileKind::Text, {"txt", "text", "log", "rst", "adoc", "org", "srt", "vtt", "diff", "patch"}},
        {FileKind::Archive,
         {"zip", "tar", "gz", "tgz", "bz2", "xz", "zst", "7z", "rar", "jar", "deb", "rpm", "dmg", "iso"}},
        {FileKind::Sound, {"mp3", "wav", "flac", "ogg", "oga", "opus", "m4a", "aac", "aiff", "aif", "mid", "midi"}},
        {FileKind::Film, {"mp4", "m4v", "mov", "webm", "mkv", "avi", "ogv", "wmv"}},
    }};
    return table;
}

constexpr std::array<std::string_view, 5> kWholeNames{"gemfile", "rakefile", "justfile", "makefile", "dockerfile"};

std::string_view file_name(std::string_view path) {
    std::size_t sep = path.find_last_of("/\\");
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

}  // namespace

std::string_view file_kind_label(FileKind kind) {
    static constexpr std::array<std::string_view, 7> names{"code", "shell", "data", "text", "archive", "sound", "film"};
    return names[static_cast<std::size_t>(kind)];
}

bool is_text_kind(FileKind kind) {
    return kind == FileKind::Code || kind == FileKind::Shell || kind == FileKind::Data || kind == FileKind::Text;
}

std::optional<std::string_view> file_kind_key(std::string_view path) {
    std::string_view name = file_name(path);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        if (dot + 1 == name.size()) return std::nullopt;
        return name.substr(dot + 1);
    }
    for (auto whole : kWholeNames)
        if (mdtext::equals_ignore_ascii_case(name, whole)) return name;
    return std::nullopt;
}

std::optional<FileKind> kind_of_extension(std::string_view key) {
    if (key.empty()) return std::nullopt;
    for (const auto& entry : kind_table())
        for (auto k : entry.keys)
            if (mdtext::equals_ignore_ascii_case(key, k)) return entry.kind;
    return std::nullopt;
}

std::string file_kind_key_lower(std::string_view path) {
    auto key = file_kind_key(path);
    return mdtext::lower_ascii(key ? *key : file_name(path));
}

std::string file_kind_name(std::string_view path) {
    if (auto key = file_kind_key(path))
        if (auto kind = kind_of_extension(*key)) return std::string(file_kind_label(*kind));
    return file_kind_key_lower(path);
}

std::optional<std::size_t> choose_opener(const std::optional<std::string>& choice,
                                         const std::vector<std::string>& candidates) {
    if (choice && *choice == "app") return std::nullopt;
    if (choice) {
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i] == *choice) return i;
    }
    if (candidates.empty()) return std::nullopt;
    return 0;
}

}  // namespace tavrik
