#pragma once
// Keeping script out of an exported page, which users share and open in browsers: script
// addresses are refused, markup from renderers is taken only when it is plain SVG, and the
// note's own raw HTML loses its script elements, event attributes and script addresses.

#include <string>
#include <string_view>

namespace tavrik {

enum class AddressUse { Link, Picture, Audio, Video };

// False for "javascript:", "vbscript:" and "data:" addresses (except pictures, sound and
// video as data for the matching use), browsers' lenience with case, blanks and controls
// included.
bool is_safe_address(std::string_view address, AddressUse use);

// An SVG element without script, event attributes, foreign objects or script addresses.
bool is_safe_svg(std::string_view markup);

// Raw HTML of the note, fed in document order; a script element may span several pieces.
class RawHtmlFilter {
public:
    std::string clean(std::string_view html);
    // Text between an inline "<script>" and its end belongs to the script.
    bool in_script() const { return in_script_; }

private:
    bool in_script_ = false;
};

}  // namespace tavrik
