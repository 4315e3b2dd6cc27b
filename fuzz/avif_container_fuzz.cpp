// Any bytes as an AVIF container: a parse or none, and sample tables whose kept samples never
// outnumber the limit asked for, never a read outside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/views/images/avif/avif_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::optional<tavrik::AvifContainer> c = tavrik::parse_avif_container(file);
    if (!c) return 0;
    if (c->primary_data && c->primary_data->size() > size) std::abort();
    if (c->alpha_data && !c->has_alpha_item) std::abort();
    for (const tavrik::AvifTrack& track : c->tracks) {
        const std::optional<tavrik::AvifSampleTable> table = tavrik::avif_sample_table(track, 301);
        if (table && (table->samples.size() > 301 || table->samples.size() > table->count)) std::abort();
        if (track.id) (void)tavrik::references_track(track, *track.id);
    }
    return 0;
}
