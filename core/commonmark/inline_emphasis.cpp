#include "core/commonmark/inline_parser_state.h"

#include <array>

namespace tavrik::commonmark::detail {

void InlineParser::process_emphasis(std::uint32_t bottom) {
    // openers_bottom per delimiter character, run length mod 3 and can_open.
    std::array<std::uint32_t, 3 * 3 * 2> openers_bottom;
    openers_bottom.fill(bottom);
    std::uint32_t closer =
        bottom == kNone ? (delims_.empty() ? kNone : 0) : delim_after(bottom);
    while (closer != kNone) {
        const Delim cd = delim(closer);
        if (!cd.can_close) {
            closer = delim_after(closer);
            continue;
        }
        int ci = cd.ch == '*' ? 0 : cd.ch == '_' ? 1 : 2;
        std::size_t slot = static_cast<std::size_t>(
            ci * 6 + static_cast<int>(cd.count % 3) * 2 + (cd.can_open ? 1 : 0));
        std::uint32_t opener = cd.prev;
        bool found = false;
        while (opener != bottom && opener != openers_bottom[slot] && opener != kNone) {
            count_work(1);
            const Delim od = delim(opener);
            if (od.ch == cd.ch && od.can_open) {
                if (cd.ch == '~') {
                    if (od.count == cd.count) {
                        found = true;
                        break;
                    }
                } else {
                    bool odd = (od.can_close || cd.can_open) &&
                               (od.count + cd.count) % 3 == 0 &&
                               !(od.count % 3 == 0 && cd.count % 3 == 0);
                    if (!odd) {
                        found = true;
                        break;
                    }
                }
            }
            opener = od.prev;
        }
        std::uint32_t next = delim_after(closer);
        if (found) {
            Node& on = nodes_[delims_[opener].node];
            Node& cn = nodes_[cd.node];
            std::size_t olen = on.end - on.start;
            std::size_t clen = cn.end - cn.start;
            std::size_t use = cd.ch == '~' ? clen : (olen >= 2 && clen >= 2 ? 2 : 1);
            TagKind kind = cd.ch == '~' ? TagKind::Strikethrough
                           : use == 2   ? TagKind::Strong
                                        : TagKind::Emphasis;
            std::uint32_t onode = delims_[opener].node;
            std::uint32_t cnode = cd.node;
            // The opener gives its last `use` characters to an Open node, the closer its
            // first to a Close node; a run used up becomes that node itself.
            std::uint32_t open_node = onode;
            if (olen == use) {
                nodes_[onode].kind = NodeKind::Open;
            } else {
                nodes_[onode].end -= static_cast<std::uint32_t>(use);
                open_node = insert_after(onode, NodeKind::Open, nodes_[onode].end,
                                         nodes_[onode].end + use, 0);
            }
            if (clen > use) {
                std::uint32_t rest = insert_after(
                    cnode, NodeKind::Delim, nodes_[cnode].start + use, nodes_[cnode].end, 0);
                nodes_[rest].delim_count = nodes_[cnode].delim_count;
                nodes_[rest].delim_flags = nodes_[cnode].delim_flags;
                nodes_[cnode].end = nodes_[cnode].start + static_cast<std::uint32_t>(use);
                delims_[closer].node = rest;
            }
            nodes_[cnode].kind = NodeKind::Close;
            nodes_[open_node].tag = nodes_[cnode].tag = kind;
            nodes_[open_node].aux = cnode;
            nodes_[cnode].aux = open_node;
            // Delimiters between the pair are no longer candidates.
            delims_[closer].prev = opener;
            if (olen == use) remove_delim(opener, closer);
            if (clen == use) {
                remove_delim(closer, next);
                closer = next;
            }
            // Otherwise the same closer is tried again with what is left of it.
        } else {
            openers_bottom[slot] = cd.prev;
            if (!cd.can_open) remove_delim(closer, next);
            closer = next;
        }
    }
    // Everything above the bottom is done.
    delims_.resize(bottom == kNone ? 0 : bottom + 1);
    delim_top_ = bottom;
}

}  // namespace tavrik::commonmark::detail
