#include "fs/vault_body.h"

#include <optional>
#include <set>
#include <utility>

#include "fs/byte_order.h"
#include "shared/utf8.h"
#include "fs/vault_file.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    template <typename T>
    Result<T> number(const char* label) {
        if (bytes_.size() - pos_ < sizeof(T)) return past_end(label);
        T value = load_le<T>(bytes_.data() + pos_);
        pos_ += sizeof(T);
        return value;
    }

    Result<std::string_view> take(std::uint64_t n, const char* label) {
        if (bytes_.size() - pos_ < n) return past_end(label);
        std::string_view out = bytes_.substr(pos_, n);
        pos_ += n;
        return out;
    }

    // A u32 length and that many bytes of UTF-8 that must form a vault path.
    Result<std::string> name(const char* label) {
        auto len = number<std::uint32_t>(label);
        if (!len) return std::move(len).take_error();
        auto bytes = take(*len, label);
        if (!bytes) return std::move(bytes).take_error();
        if (!is_utf8(*bytes)) return make_error("a " + std::string(label) + " in it isn't text");
        return std::string(*bytes);
    }

    std::size_t left() const { return bytes_.size() - pos_; }

private:
    static Error past_end(const char* label) {
        return make_error("its " + std::string(label) + " runs past the end of it");
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// The plain parts of an odd name joined by "_": separators, "\\", ":" and control
// characters become "_", empty, "." and ".." parts go.
std::string safe_name_from(std::string_view name) {
    std::string out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        std::string part(name.substr(start, slash - start));
        for (char& c : part)
            if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) c = '_';
        if (!part.empty() && part != "." && part != "..") {
            if (!out.empty()) out += '_';
            out += part;
        }
        start = slash + 1;
    }
    return out.empty() ? std::string("unnamed") : out;
}

// Whether a file or folder at path would clash with what the body already holds: the same
// name, something below it, or a file where one of its folders would be.
bool clashes(const std::set<std::string, std::less<>>& files, const std::set<std::string, std::less<>>& folders,
             const std::string& path) {
    if (files.contains(path) || folders.contains(path)) return true;
    const std::string below = path + "/";
    auto f = files.lower_bound(below);
    if (f != files.end() && f->starts_with(below)) return true;
    auto d = folders.lower_bound(below);
    if (d != folders.end() && d->starts_with(below)) return true;
    for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (files.contains(std::string_view(path).substr(0, slash))) return true;
    return false;
}

}  // namespace

std::vector<RecoveredName> recover_unsafe_names(VaultBody& body) {
    std::vector<RecoveredName> out;
    std::set<std::string, std::less<>> files, folders;
    for (const auto& f : body.files)
        if (is_exact_vault_path(f.path)) files.insert(f.path);
    for (const auto& d : body.folders)
        if (is_exact_vault_path(d)) folders.insert(d);
    for (const auto& f : files)
        for (std::size_t slash = f.find('/'); slash != std::string::npos; slash = f.find('/', slash + 1))
            folders.insert(f.substr(0, slash));

    auto free_name = [&](std::string_view original) {
        const std::string name = safe_name_from(original);
        const std::size_t dot = name.rfind('.');
        const bool has_ext = dot != std::string::npos && dot > 0;
        const std::string stem = has_ext ? name.substr(0, dot) : name;
        const std::string ext = has_ext ? name.substr(dot) : std::string();
        for (int folder_n = 1;; ++folder_n) {
            std::string folder(kRecoveredFolder);
            if (folder_n > 1) folder += " " + std::to_string(folder_n);
            if (files.contains(folder)) continue;  // a file already holds the folder's name
            for (int n = 1; n <= 1000; ++n) {
                std::string candidate = folder + "/" + stem + (n == 1 ? "" : " " + std::to_string(n)) + ext;
                if (!clashes(files, folders, candidate)) return candidate;
            }
        }
    };
    auto recover = [&](std::string& path, bool is_folder) {
        if (is_exact_vault_path(path)) return;
        std::string safe = free_name(path);
        (is_folder ? folders : files).insert(safe);
        folders.insert(safe.substr(0, safe.find('/')));
        out.push_back({std::exchange(path, safe), std::move(safe), is_folder});
    };
    for (auto& f : body.files) recover(f.path, false);
    for (auto& d : body.folders) recover(d, true);
    return out;
}

void wipe_vault_body(VaultBody& body) {
    for (auto& f : body.files) {
        wipe(f.path.data(), f.path.size());
        wipe(f.content.data(), f.content.size());
    }
    for (auto& d : body.folders) wipe(d.data(), d.size());
    body = VaultBody{};
}

std::string encode_vault_body(const VaultBody& body) {
    std::size_t size = 16;
    for (const auto& f : body.files) size += 12 + f.path.size() + f.content.size();
    for (const auto& d : body.folders) size += 4 + d.size();
    std::string out;
    out.reserve(size);
    put_le<std::uint64_t>(out, body.files.size());
    for (const auto& f : body.files) {
        put_le<std::uint32_t>(out, static_cast<std::uint32_t>(f.path.size()));
        out += f.path;
        put_le<std::uint64_t>(out, f.content.size());
        out += f.content;
    }
    put_le<std::uint64_t>(out, body.folders.size());
    for (const auto& d : body.folders) {
        put_le<std::uint32_t>(out, static_cast<std::uint32_t>(d.size()));
        out += d;
    }
    return out;
}

Result<VaultBody> parse_vault_body(std::string_view plain) {
    Cursor cur(plain);
    VaultBody body;
    auto files = cur.number<std::uint64_t>("count of notes");
    if (!files) return std::move(files).take_error();
    for (std::uint64_t i = 0; i < *files; ++i) {
        auto name = cur.name("note's name");
        if (!name) return std::move(name).take_error();
        auto len = cur.number<std::uint64_t>("note's length");
        if (!len) return std::move(len).take_error();
        auto content = cur.take(*len, "note");
        if (!content) return std::move(content).take_error();
        body.files.push_back({std::move(*name), std::string(*content)});
    }
    auto folders = cur.number<std::uint64_t>("count of folders");
    if (!folders) return std::move(folders).take_error();
    for (std::uint64_t i = 0; i < *folders; ++i) {
        auto name = cur.name("folder's name");
        if (!name) return std::move(name).take_error();
        body.folders.push_back(std::move(*name));
    }
    if (cur.left() > 0) return make_error(std::to_string(cur.left()) + " bytes of it are left over");
    return body;
}

}  // namespace tavrik
