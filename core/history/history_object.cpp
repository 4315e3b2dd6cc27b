#include "core/history/history_object.h"

#include <sodium.h>

#include <chrono>

#include "core/history/history_fields.h"
#include "core/history/line_diff.h"
#include "shared/utf8.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

// A save or a comparison never waits longer than this on the diff; past it the rest of the
// texts is treated as replaced, which still rebuilds the new text exactly.
constexpr std::chrono::milliseconds kDiffTimeLimit{1000};

}  // namespace

std::string object_id(std::string_view bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size());
    return hex_encode(std::span<const std::uint8_t>(digest, 16));
}

std::filesystem::path object_path(const std::filesystem::path& history_root, std::string_view id) {
    std::string folder = "00";
    if (id.size() >= 2 && at_char_boundary(id, 2)) folder = std::string(id.substr(0, 2));
    return history_root / "objects" / folder / std::string(id);
}

std::string encode_patch_ops(const std::vector<PatchOp>& ops) {
    std::string out;
    for (const PatchOp& op : ops) {
        switch (op.kind) {
        case PatchOpKind::Keep: out += '='; out += std::to_string(op.count); out += '\n'; break;
        case PatchOpKind::Drop: out += '-'; out += std::to_string(op.count); out += '\n'; break;
        case PatchOpKind::Insert:
            out += '+';
            out += std::to_string(op.text.size());
            out += ':';
            out += op.text;
            break;
        }
    }
    return out;
}

std::string encode_object(const HistoryObject& object) {
    if (const auto* whole = object.whole()) return "W\n" + whole->text;
    const auto& patch = *object.patch();
    return "P\t" + patch.base + "\t" + std::to_string(patch.depth) + "\n" +
           encode_patch_ops(patch.ops);
}

std::optional<std::vector<PatchOp>> parse_patch(std::string_view text) {
    std::vector<PatchOp> ops;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char sign = text[pos];
        if (sign == '+') {
            const std::size_t colon = text.find(':', pos);
            if (colon == std::string_view::npos) return std::nullopt;
            auto len = parse_u64_field(text.substr(pos + 1, colon - pos - 1));
            if (!len) return std::nullopt;
            const std::size_t start = colon + 1;
            if (*len > text.size() - start) return std::nullopt;
            const std::size_t end = start + static_cast<std::size_t>(*len);
            if (!at_char_boundary(text, start) || !at_char_boundary(text, end)) {
                return std::nullopt;
            }
            ops.push_back(PatchOp::insert(std::string(text.substr(start, end - start))));
            pos = end;
        } else if (sign == '=' || sign == '-') {
            const std::size_t lf = text.find('\n', pos);
            if (lf == std::string_view::npos) return std::nullopt;
            auto count = parse_u64_field(text.substr(pos + 1, lf - pos - 1));
            if (!count) return std::nullopt;
            ops.push_back(sign == '=' ? PatchOp::keep(*count) : PatchOp::drop(*count));
            pos = lf + 1;
        } else {
            return std::nullopt;
        }
    }
    return ops;
}

std::optional<HistoryObject> decode_object(std::string_view bytes) {
    if (!is_utf8(bytes)) return std::nullopt;
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    const std::string_view header = bytes.substr(0, lf);
    const std::string_view body = bytes.substr(lf + 1);
    if (header == "W") return HistoryObject{HistoryObject::Whole{std::string(body)}};

    // "P", the base id, the depth; further fields are ignored.
    const auto fields = tab_fields(header);
    if (fields.size() < 3 || fields[0] != "P") return std::nullopt;
    auto depth = parse_u64_field(fields[2]);
    if (!depth) return std::nullopt;
    auto ops = parse_patch(body);
    if (!ops) return std::nullopt;
    return HistoryObject{HistoryObject::Patch{std::string(fields[1]), *depth, std::move(*ops)}};
}

std::vector<PatchOp> make_patch(std::string_view base, std::string_view new_text) {
    const std::vector<std::string_view> old_lines = split_lines(base);
    const std::vector<std::string_view> new_lines = split_lines(new_text);
    const auto runs = diff_lines(old_lines, new_lines, DiffClock::now() + kDiffTimeLimit);
    std::vector<PatchOp> ops;
    std::size_t next_new = 0;
    for (const DiffRun& run : runs) {
        switch (run.kind) {
        case DiffKind::Equal:
            ops.push_back(PatchOp::keep(run.count));
            next_new += run.count;
            break;
        case DiffKind::Delete: ops.push_back(PatchOp::drop(run.count)); break;
        case DiffKind::Insert:
            for (std::size_t i = 0; i < run.count; ++i) {
                ops.push_back(PatchOp::insert(std::string(new_lines[next_new++])));
            }
            break;
        }
    }
    return ops;
}

std::optional<std::string> apply_patch(std::string_view base, const std::vector<PatchOp>& ops) {
    const std::vector<std::string_view> lines = split_lines(base);
    std::string out;
    std::uint64_t pos = 0;
    for (const PatchOp& op : ops) {
        if (op.kind == PatchOpKind::Insert) {
            out += op.text;
            continue;
        }
        if (op.count > lines.size() - pos) return std::nullopt;
        if (op.kind == PatchOpKind::Keep) {
            const auto from = static_cast<std::size_t>(pos);
            const std::size_t to = from + static_cast<std::size_t>(op.count);
            if (from < to) {
                const char* begin = lines[from].data();
                const char* end = lines[to - 1].data() + lines[to - 1].size();
                out.append(begin, end);
            }
        }
        pos += op.count;
    }
    if (pos != lines.size()) return std::nullopt;
    return out;
}

std::vector<DiffLine> diff_versions(std::string_view old_text, std::string_view new_text) {
    const std::vector<std::string_view> old_lines = text_lines(old_text);
    const std::vector<std::string_view> new_lines = text_lines(new_text);
    const auto runs = diff_lines(old_lines, new_lines, DiffClock::now() + kDiffTimeLimit);
    std::vector<DiffLine> out;
    out.reserve(old_lines.size() + new_lines.size());
    std::size_t i = 0, j = 0;
    for (const DiffRun& run : runs) {
        for (std::size_t n = 0; n < run.count; ++n) {
            switch (run.kind) {
            case DiffKind::Equal:
                out.push_back({DiffLineKind::Unchanged, std::string(old_lines[i++])});
                ++j;
                break;
            case DiffKind::Delete:
                out.push_back({DiffLineKind::Removed, std::string(old_lines[i++])});
                break;
            case DiffKind::Insert:
                out.push_back({DiffLineKind::Added, std::string(new_lines[j++])});
                break;
            }
        }
    }
    return out;
}

}  // namespace tavrik
