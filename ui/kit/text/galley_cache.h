#pragma once
// The toolkit's own layout cache: equal jobs laid out in one pass share one galley. Entries
// not used in a pass are dropped at the next, and all of them when the fonts change (or another
// registry is used).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ui/kit/text/galley.h"

namespace tavrik {

class GalleyCache {
public:
    GalleyPtr layout(FontRegistry& fonts, LayoutJob job, std::uint64_t pass);
    std::size_t size() const { return size_; }
    // How many jobs were laid out, not found in the cache, since it was made.
    std::uint64_t layouts() const { return layouts_; }
    void clear();

private:
    struct Entry {
        GalleyPtr galley;
        std::uint64_t last_used = 0;
    };
    std::unordered_map<std::uint64_t, std::vector<Entry>> entries_;
    const FontRegistry* fonts_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint64_t layouts_ = 0;
    std::uint64_t pass_ = 0;
    std::size_t size_ = 0;
};

// Through the current GuiContext's fonts and cache (the job's scale is set from the context).
GalleyPtr layout_job(LayoutJob job);

// The current GuiContext's cache and pass, when there is a context and it lays out with `fonts`.
struct GuiGalleys {
    GalleyCache* cache = nullptr;
    std::uint64_t pass = 0;
};
GuiGalleys gui_galleys(const FontRegistry* fonts);

}  // namespace tavrik
