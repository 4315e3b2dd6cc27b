#pragma once
// Keeping script out of an exported page, which users share and open in browsers: script
// addresses are refused, markup from renderers is taken only when it is plain SVG, and the
// note's own raw HTML keeps only the elements and attributes of an allow-list.

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

enum class AddressUse { Link, Picture, Audio, Video };

// False for "javascript:", "vbscript:" and "data:" addresses (except pictures, sound and
// video as data for the matching use), browsers' lenience with case, blanks and controls
// included.
bool is_safe_address(std::string_view address, AddressUse use);

// An SVG element without script, event attributes, foreign objects or script addresses.
bool is_safe_svg(std::string_view markup);

// The allow-list for the note's raw HTML: element names in lower case; an attribute is
// judged with its value as the browser reads it (character references decoded).
bool is_allowed_element(std::string_view element);
bool is_allowed_attribute(std::string_view element, std::string_view attribute,
                          std::string_view value);

// The note's raw HTML after the allow-list, piece by piece.
struct CleanHtml {
    std::vector<std::string> pieces;
    // The page between piece i and the next one lies inside markup that was dropped with its
    // content (a script, a comment, an SVG drawing ...), so it is left out as well.
    std::vector<bool> hidden_after;
};

// Every piece of raw HTML of a note (HTML blocks and inline HTML, in document order) is read
// together as a browser reads a page body. What is kept comes out as freshly written tags
// with quoted, escaped attributes and escaped text: allowed elements keep their tags where
// the note wrote them, other harmless elements give only their content, and script, styles,
// frames, plug-ins, text fields, SVG, MathML and comments are dropped with what they hold.
// Raw HTML too large or nested too deep to parse quickly is shown as text instead.
CleanHtml clean_note_html(const std::vector<std::string_view>& pieces);

}  // namespace tavrik
