#pragma once
// The inline content of a leaf block as one contiguous buffer, with the map back to source
// offsets. Lines are joined with "\n"; a table cell drops the backslash of "\|" by starting a
// new segment without a joiner.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::commonmark::detail {

struct Segment {
    std::size_t buf = 0;      // offset in the buffer
    std::size_t src = 0;      // offset in the source
    std::size_t len = 0;      // bytes copied from the source
    std::size_t eol_end = 0;  // source offset after the line ending that follows, if any
    bool newline = false;     // a "\n" joiner follows this segment in the buffer
};

class SourceMap {
public:
    void clear() {
        storage_.clear();
        segments_.clear();
        view_ = {};
    }

    // Appends source bytes [src, src + len).
    void add(std::string_view source, std::size_t src, std::size_t len, std::size_t eol_end,
             bool newline_after) {
        segments_.push_back(Segment{storage_.size(), src, len, eol_end, newline_after});
        storage_.append(source.substr(src, len));
        if (newline_after) storage_ += '\n';
        source_ = source;
    }

    // Finishes building; afterwards buf() is valid.
    void finish() {
        if (segments_.size() == 1 && !segments_[0].newline) {
            view_ = source_.substr(segments_[0].src, segments_[0].len);
        } else {
            view_ = storage_;
        }
    }

    std::string_view buf() const { return view_; }
    const std::vector<Segment>& segments() const { return segments_; }

    // Index of the segment holding buffer position pos (a joiner belongs to the segment before).
    std::size_t segment_at(std::size_t pos) const {
        auto it = std::upper_bound(segments_.begin(), segments_.end(), pos,
                                   [](std::size_t p, const Segment& seg) { return p < seg.buf; });
        return it == segments_.begin() ? 0 : static_cast<std::size_t>(it - segments_.begin() - 1);
    }

    // Source offset of buffer position pos. A joiner maps to the end of its line's content.
    std::size_t src(std::size_t pos) const {
        if (segments_.empty()) return 0;
        const Segment& p = segments_[segment_at(pos)];
        std::size_t off = pos - p.buf;
        if (off > p.len) off = p.len;
        return p.src + off;
    }

    // Whether [a, b) of the buffer is one unbroken slice of the source.
    bool same_segment(std::size_t a, std::size_t b) const {
        if (b <= a) return true;
        std::size_t i = segment_at(a);
        const Segment& p = segments_[i];
        return b <= p.buf + p.len;
    }

private:
    std::string storage_;
    std::string_view view_;
    std::string_view source_;
    std::vector<Segment> segments_;
};

}  // namespace tavrik::commonmark::detail
