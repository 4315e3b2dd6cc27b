// Raw HTML of a note, cut into pieces at every 0x01 byte, through the allow-list; the
// result read again by an HTML5 parser holds no element, attribute or address outside the
// allow-list, no comment and no foreign content, and cleaning it again changes nothing.

#include <gumbo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/page_safety.h"

namespace {

bool forbidden_attribute(std::string_view name) {
    return (name.size() > 2 && (name[0] | 0x20) == 'o' && (name[1] | 0x20) == 'n') ||
           name == "srcdoc" || name == "formaction" || name == "action" || name == "srcset";
}

void check(GumboNode* root) {
    std::vector<GumboNode*> stack{root};
    while (!stack.empty()) {
        GumboNode* node = stack.back();
        stack.pop_back();
        if (node->type == GUMBO_NODE_COMMENT || node->type == GUMBO_NODE_TEMPLATE ||
            node->type == GUMBO_NODE_CDATA)
            __builtin_trap();
        if (node->type != GUMBO_NODE_ELEMENT) continue;
        const GumboElement& e = node->v.element;
        if (e.tag_namespace != GUMBO_NAMESPACE_HTML) __builtin_trap();
        const std::string_view name = gumbo_normalized_tagname(e.tag);
        if (node != root && !tavrik::is_allowed_element(name)) __builtin_trap();
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            if (forbidden_attribute(a->name)) __builtin_trap();
            if (!tavrik::is_allowed_attribute(name, a->name, a->value)) __builtin_trap();
            const std::string_view attribute = a->name;
            if ((attribute == "href" || attribute == "src" || attribute == "poster") &&
                !tavrik::is_safe_address(a->value, tavrik::AddressUse::Video) &&
                !tavrik::is_safe_address(a->value, tavrik::AddressUse::Audio) &&
                !tavrik::is_safe_address(a->value, tavrik::AddressUse::Picture))
                __builtin_trap();
        }
        for (unsigned i = 0; i < e.children.length; ++i)
            stack.push_back(static_cast<GumboNode*>(e.children.data[i]));
    }
}

std::string joined(const tavrik::CleanHtml& clean) {
    std::string out;
    for (const auto& piece : clean.pieces) out += piece;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t cut = input.find('\x01', start);
        pieces.push_back(input.substr(start, cut == std::string_view::npos ? cut : cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    const tavrik::CleanHtml clean = tavrik::clean_note_html(pieces);
    if (clean.pieces.size() != pieces.size() || clean.hidden_after.size() != pieces.size())
        __builtin_trap();
    const std::string html = joined(clean);

    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_MAIN;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    check(output->root);
    gumbo_destroy_output(&options, output);

    // Whole, the cleaned HTML is a fixed point. (Joined pieces are not: in the page, other
    // markup stands between them.)
    if (pieces.size() == 1 && joined(tavrik::clean_note_html({html})) != html) __builtin_trap();
    return 0;
}
