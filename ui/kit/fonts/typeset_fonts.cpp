#include "ui/kit/fonts/typeset_fonts.h"

#include <atomic>
#include <mutex>

namespace tavrik {
namespace {

struct TypesetFontSlot {
    std::mutex mutex;
    std::shared_ptr<const TypesetFonts> fonts;
    std::atomic<std::uint64_t> generation{0};
};

TypesetFontSlot& typeset_font_slot() {
    static auto* slot = new TypesetFontSlot;  // lives until the process ends
    return *slot;
}

}  // namespace

void set_typeset_fonts(TypesetFonts fonts) {
    TypesetFontSlot& slot = typeset_font_slot();
    auto shared = std::make_shared<const TypesetFonts>(std::move(fonts));
    std::lock_guard lock(slot.mutex);
    slot.fonts = std::move(shared);
    slot.generation.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<const TypesetFonts> typeset_fonts() {
    TypesetFontSlot& slot = typeset_font_slot();
    std::lock_guard lock(slot.mutex);
    return slot.fonts;
}

std::shared_ptr<const TypesetFonts> typeset_fonts_or(const std::function<TypesetFonts()>& make) {
    TypesetFontSlot& slot = typeset_font_slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.fonts) slot.fonts = std::make_shared<const TypesetFonts>(make());
    return slot.fonts;
}

std::uint64_t typeset_fonts_generation() { return typeset_font_slot().generation.load(std::memory_order_acquire); }

}  // namespace tavrik
