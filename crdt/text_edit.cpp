#include "crdt/text_edit.h"

namespace tavrik::crdt {
namespace {

// A formatting mark's key and value, as written.
std::pair<std::string, std::vector<std::uint8_t>> format_of(const Item& item) {
    Lib0Reader in(item.content.body);
    std::string_view key;
    std::span<const std::uint8_t> value;
    (void)in.var_string(key);
    (void)in.var_bytes(value);
    return {std::string(key), {value.begin(), value.end()}};
}

bool is_null_json(const std::vector<std::uint8_t>& v) {
    return v.size() == 4 && v[0] == 'n' && v[1] == 'u' && v[2] == 'l' && v[3] == 'l';
}

}  // namespace

std::string text_of(const TypeNode& type) {
    std::u16string units;
    for (const Item* item = type.start; item; item = item->right) {
        if (!item->is_deleted() && item->content.kind == ContentKind::String) units += item->content.text;
    }
    return utf8_of(units);
}

void TextWalker::step() {
    if (!right_->is_deleted() && right_->content.kind == ContentKind::Format) {
        auto [key, value] = format_of(*right_);
        if (is_null_json(value)) attributes_.erase(key);
        else attributes_[key] = std::move(value);
    }
    left_ = right_;
    right_ = right_->right;
}

void TextWalker::pass(Clock units, bool erase) {
    while (right_ && units > 0) {
        if (!right_->is_deleted() && right_->content.kind == ContentKind::String) {
            if (units < right_->length) split_item(doc_, right_, units);
            units -= right_->length;
            if (erase) delete_item(doc_, right_);
        }
        step();
    }
}

void TextWalker::insert(std::u16string text) {
    if (text.empty()) return;
    while (right_) {
        bool skip = right_->is_deleted();
        if (!skip && right_->content.kind == ContentKind::Format) {
            auto [key, value] = format_of(*right_);
            auto it = attributes_.find(key);
            skip = it == attributes_.end() ? is_null_json(value) : it->second == value;
        }
        if (!skip) break;
        step();
    }
    Content content;
    content.kind = ContentKind::String;
    content.text = std::move(text);
    left_ = insert_item(doc_, type_, left_, right_, std::move(content));
    right_ = left_->right;
}

}  // namespace tavrik::crdt
