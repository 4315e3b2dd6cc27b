#pragma once
// The accessibility tree of one frame: widgets add a node per id (role, label, value,
// description, actions) while the tree is being built; screen-reader bridges read it after the
// frame. Secret fields publish no value.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/kit/gui/id.h"

namespace tavrik {

enum class AccessRole : std::uint8_t {
    Window,
    Group,
    Label,
    Button,
    Link,
    CheckBox,
    Switch,
    RadioButton,
    TextInput,
    PasswordInput,
    ComboBox,
    ListItem,
    Slider,
    SpinButton,
    Image,
    ProgressBar,
    Tab,
    Menu,
    MenuItem,
    Dialog,
    Tooltip,
    ScrollArea,
    TextRun,
    Document,
    Unknown,
};

enum AccessAction : std::uint32_t {
    AccessActionNone = 0,
    AccessActionClick = 1u << 0,
    AccessActionFocus = 1u << 1,
    AccessActionSetValue = 1u << 2,
    AccessActionIncrement = 1u << 3,
    AccessActionDecrement = 1u << 4,
    AccessActionExpand = 1u << 5,
    AccessActionCollapse = 1u << 6,
    AccessActionScrollIntoView = 1u << 7,
    AccessActionSetSelection = 1u << 8,
};

struct AccessRect {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
};

// A run of text as screen readers walk it: per character its UTF-8 length, x from the run's
// first character and advance width; the characters that start words; the neighbouring runs
// of the same row.
struct AccessTextRun {
    std::vector<std::uint8_t> char_lengths{};
    std::vector<float> char_positions{};
    std::vector<float> char_widths{};
    std::vector<std::uint8_t> word_starts{};
    std::optional<Id> previous{};
    std::optional<Id> next{};
    bool left_to_right = true;
};

// A place in a text run node: the node and a character index in it.
struct AccessTextPosition {
    Id node = 0;
    std::size_t index = 0;
    friend bool operator==(const AccessTextPosition&, const AccessTextPosition&) = default;
};

struct AccessTextSelection {
    AccessTextPosition anchor;
    AccessTextPosition focus;
    friend bool operator==(const AccessTextSelection&, const AccessTextSelection&) = default;
};

// What assistive software asks of a node; handled in the next frame.
struct AccessRequest {
    Id target = 0;
    AccessAction action = AccessActionNone;
    std::optional<AccessTextSelection> selection{};
};

struct AccessNode {
    Id id = 0;
    Id parent = 0;
    AccessRole role = AccessRole::Unknown;
    std::optional<std::string> label{};
    std::optional<std::string> value{};
    std::optional<std::string> description{};
    std::uint32_t actions = AccessActionNone;
    AccessRect rect{};
    std::optional<bool> toggled{};
    bool disabled = false;
    bool focused = false;
    // A secret node never carries a value, whatever a widget sets.
    bool secret = false;
    std::vector<Id> children{};
    std::optional<AccessTextRun> text_run{};
    std::optional<AccessTextSelection> text_selection{};

    void set_value(std::string text);
};

class AccessTree {
public:
    static constexpr Id root_id = 1;

    // Clears the tree; when `active`, the frame builds a tree starting with the root node.
    void begin_frame(bool active);
    bool active() const { return active_; }

    // Adds the node (under the current parent) or returns the one added earlier this frame.
    // Nullptr while no tree is being built.
    AccessNode* node(Id id, AccessRole role);
    AccessNode* find(Id id);
    const AccessNode* find(Id id) const;
    const AccessNode* root() const { return find(root_id); }

    // Nodes made between push and pop become children of `id`.
    void push_parent(Id id);
    void pop_parent();

    // The value the node of `id` had in the last frame's tree, moved out (once): a widget whose
    // value hasn't changed since hands it on instead of building it again.
    std::optional<std::string> take_last_value(Id id);

    std::size_t size() const { return nodes_.size(); }
    // Nodes in the order they were added.
    std::vector<const AccessNode*> nodes() const;

    // Requests from assistive software: queued between frames, read during the next one.
    void queue_request(AccessRequest request) { pending_.push_back(std::move(request)); }
    const std::vector<AccessRequest>& requests() const { return requests_; }

private:
    bool active_ = false;
    std::unordered_map<Id, AccessNode> nodes_;
    std::unordered_map<Id, AccessNode> last_nodes_;  // the last frame's
    std::vector<Id> order_;
    std::vector<Id> parents_;
    std::vector<AccessRequest> pending_;
    std::vector<AccessRequest> requests_;
};

}  // namespace tavrik
