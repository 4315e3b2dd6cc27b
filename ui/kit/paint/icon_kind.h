#pragma once
// The `Icon` value: a built-in icon by its variant, or a registered custom icon (`Named`) by
// its index in the custom-icon registry. Small, copied freely, usable as a hash-map key.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavrik {

// The built-in icons in table order (`Plus` is 0, `FileArchive` 108); `Named` is the 110th.
enum class IconKind : std::int32_t {
    Plus, Minus, ArrowUp, ArrowDown, Sun, Moon, Grip, Pin, PanelRight, Close,
    ChevronRight, ChevronDown, Sidebar, Search, NewNote, Vault, Lock, File, Folder, FolderOpen,
    NewFolder, Rename, Trash, Copy, Link, Image, Attachment, List, Tag, Calendar,
    Number, Check, Clock, Reveal, Settings, Reset, General, Appearance, Keyboard, Text,
    Width, Eye, EyeOff, Caret, Info, ArrowLeft, ArrowRight, Minimize, Maximize, Fit,
    FitOut, Restore, Alert, Bell, BellOff, Star, StarOn, Help, Bulb, Quote,
    Plugin, Canvas, AlignLeft, AlignCenter, AlignRight, Sort, Pointer, Pan, Type, Group,
    Connector, Replace, ReplaceAll, Bold, Italic, Strikethrough, Highlight, Code, CodeBlock, Heading,
    BulletList, NumberedList, Task, Table, Divider, Undo, Redo, Cut, Paste, SelectAll,
    Print, Graph, Rectangle, Diamond, Ellipse, Pen, Eraser, Play, Pause, Film,
    Music, Shapes, TextColor, Cloud, FileCode, FileShell, FileData, FileText, FileArchive,
    Named,
};

inline constexpr std::int32_t builtin_icon_count = 109;

// `number` is the variant (0 to 108 built in, 109 `Named`), -1 for "no icon"; `custom` is the
// registry index of a `Named` icon and 0 otherwise.
struct Icon {
    std::int32_t number = -1;
    std::uint32_t custom = 0;

    constexpr Icon() = default;
    constexpr Icon(std::int32_t variant, std::uint32_t index = 0)
        : number(variant), custom(variant == static_cast<std::int32_t>(IconKind::Named) ? index : 0) {}
    constexpr Icon(IconKind kind) : Icon(static_cast<std::int32_t>(kind)) {}
    static constexpr Icon named(std::uint32_t index) { return Icon(static_cast<std::int32_t>(IconKind::Named), index); }

    constexpr bool present() const { return number >= 0; }
    constexpr bool is_builtin() const { return number >= 0 && number < builtin_icon_count; }
    constexpr bool is_named() const { return number == static_cast<std::int32_t>(IconKind::Named); }
    constexpr IconKind kind() const { return static_cast<IconKind>(number); }
    friend constexpr bool operator==(const Icon&, const Icon&) = default;
};

// The numbers the kit names directly.
inline constexpr std::int32_t icon_plus = static_cast<std::int32_t>(IconKind::Plus);
inline constexpr std::int32_t icon_minus = static_cast<std::int32_t>(IconKind::Minus);
inline constexpr std::int32_t icon_chevron_right = static_cast<std::int32_t>(IconKind::ChevronRight);
inline constexpr std::int32_t icon_chevron_down = static_cast<std::int32_t>(IconKind::ChevronDown);
inline constexpr std::int32_t icon_alert = static_cast<std::int32_t>(IconKind::Alert);
inline constexpr std::int32_t icon_bell = static_cast<std::int32_t>(IconKind::Bell);
inline constexpr std::int32_t icon_custom = static_cast<std::int32_t>(IconKind::Named);

struct IconHash {
    std::size_t operator()(const Icon& icon) const noexcept {
        return std::hash<std::uint64_t>{}((static_cast<std::uint64_t>(static_cast<std::uint32_t>(icon.number)) << 32) |
                                          icon.custom);
    }
};

}  // namespace tavrik

template <>
struct std::hash<tavrik::Icon> : tavrik::IconHash {};
