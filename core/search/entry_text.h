#pragma once
// A search entry's note text: held by the entry, or kept in the corpus's text store and viewed
// in place there (the store outlives every entry that views it).

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tavrik {

class EntryText {
public:
    EntryText() = default;
    EntryText(std::string held) : value_(std::move(held)) {}
    EntryText(const char* held) : value_(std::string(held)) {}

    std::string_view view() const {
        return std::visit([](const auto& v) { return std::string_view(v); }, value_);
    }
    operator std::string_view() const { return view(); }
    const char* data() const { return view().data(); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return size() == 0; }

    // Whether the text lives in a store rather than here.
    bool stored() const { return value_.index() == 1; }
    // Views the store's copy instead; the entry's own text is freed.
    void keep_in_store(std::string_view copy) { value_ = copy; }

    friend bool operator==(const EntryText& a, std::string_view b) { return a.view() == b; }

private:
    std::variant<std::string, std::string_view> value_;
};

}  // namespace tavrik
