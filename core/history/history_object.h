#pragma once
// History objects: a version's whole text, or a line patch against an earlier object. Objects
// are named by the first 16 bytes of the SHA-256 of their file's bytes, in hex.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik {

enum class PatchOpKind : std::uint8_t { Keep, Drop, Insert };

struct PatchOp {
    PatchOpKind kind = PatchOpKind::Keep;
    std::uint64_t count = 0;  // lines kept or dropped
    std::string text;         // the inserted line, with its line end

    static PatchOp keep(std::uint64_t n) { return {PatchOpKind::Keep, n, {}}; }
    static PatchOp drop(std::uint64_t n) { return {PatchOpKind::Drop, n, {}}; }
    static PatchOp insert(std::string line) { return {PatchOpKind::Insert, 0, std::move(line)}; }

    friend bool operator==(const PatchOp&, const PatchOp&) = default;
};

struct HistoryObject {
    struct Whole {
        std::string text;
        friend bool operator==(const Whole&, const Whole&) = default;
    };
    struct Patch {
        std::string base;         // id of the object the operations apply to
        std::uint64_t depth = 1;  // patches down to the nearest whole object, this one included
        std::vector<PatchOp> ops;
        friend bool operator==(const Patch&, const Patch&) = default;
    };

    std::variant<Whole, Patch> value;

    const Whole* whole() const { return std::get_if<Whole>(&value); }
    const Patch* patch() const { return std::get_if<Patch>(&value); }
    friend bool operator==(const HistoryObject&, const HistoryObject&) = default;
};

// First 16 bytes of SHA-256, as 32 lower-case hex digits.
std::string object_id(std::string_view bytes);

// history_root/objects/<first two characters>/<id>; "00" stands in for a folder name that
// would be shorter than two bytes or cut a character.
std::filesystem::path object_path(const std::filesystem::path& history_root, std::string_view id);

// "W\n" + text, or "P\t<base>\t<depth>\n" + operations.
std::string encode_object(const HistoryObject& object);
std::string encode_patch_ops(const std::vector<PatchOp>& ops);

// None for anything that is not a well-formed object in UTF-8.
std::optional<HistoryObject> decode_object(std::string_view bytes);

// The operations after a patch object's header line; none when malformed.
std::optional<std::vector<PatchOp>> parse_patch(std::string_view text);

// Operations that turn base into new_text, line by line (line ends part of the lines).
std::vector<PatchOp> make_patch(std::string_view base, std::string_view new_text);

// None when an operation runs past the base or base lines are left unconsumed.
std::optional<std::string> apply_patch(std::string_view base, const std::vector<PatchOp>& ops);

enum class DiffLineKind : std::uint8_t { Unchanged = 0, Added = 1, Removed = 2 };

struct DiffLine {
    DiffLineKind kind;
    std::string text;  // without its LF or CR LF

    friend bool operator==(const DiffLine&, const DiffLine&) = default;
};

// The lines of a version comparison; removed lines of a changed run come before added ones.
std::vector<DiffLine> diff_versions(std::string_view old_text, std::string_view new_text);

}  // namespace tavrik
