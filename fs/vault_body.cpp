#include "fs/vault_body.h"

#include <optional>

#include "fs/byte_order.h"
#include "fs/utf8.h"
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
        // Names reach the in-memory tree and from there the file tree and disk exports.
        if (!is_exact_vault_path(*bytes))
            return make_error("a " + std::string(label) + " in it isn't a vault path: " + std::string(*bytes));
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

}  // namespace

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
