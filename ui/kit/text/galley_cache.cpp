#include "ui/kit/text/galley_cache.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {

void GalleyCache::clear() {
    entries_.clear();
    size_ = 0;
}

GalleyPtr GalleyCache::layout(FontRegistry& fonts, LayoutJob job, std::uint64_t pass) {
    if (generation_ != fonts.generation() || fonts_ != &fonts) {
        clear();
        generation_ = fonts.generation();
        fonts_ = &fonts;
    }
    if (pass != pass_) {
        // Keep what the previous pass used; drop the rest.
        for (auto it = entries_.begin(); it != entries_.end();) {
            std::erase_if(it->second, [&](const Entry& e) { return e.last_used + 1 < pass; });
            it = it->second.empty() ? entries_.erase(it) : std::next(it);
        }
        size_ = 0;
        for (const auto& [h, list] : entries_) size_ += list.size();
        pass_ = pass;
    }
    std::uint64_t h = job.hash();
    auto& list = entries_[h];
    for (Entry& e : list) {
        if (*e.galley->job == job) {
            e.last_used = pass;
            return e.galley;
        }
    }
    GalleyPtr galley = tavrik::layout(fonts, std::move(job));
    ++layouts_;
    list.push_back(Entry{galley, pass});
    ++size_;
    return galley;
}

namespace {

GalleyCache& context_cache(GuiContext& g) {
    return g.memory().get_or_insert<GalleyCache>(make_id("tavrik-galley-cache"));
}

}  // namespace

GalleyPtr layout_job(LayoutJob job) {
    GuiContext& g = gui();
    job.pixels_per_point = g.pixels_per_point();
    return context_cache(g).layout(*g.fonts, std::move(job), g.pass());
}

GuiGalleys gui_galleys(const FontRegistry* fonts) {
    GuiContext* g = gui_if_any();
    if (!g || !fonts || g->fonts != fonts) return {};
    return GuiGalleys{&context_cache(*g), g->pass()};
}

}  // namespace tavrik
