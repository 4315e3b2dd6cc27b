#include "app/process/sound/sound_request.h"

#include <cmath>
#include <cstdio>

namespace tavrik {

namespace {

const PlainData* field(const PlainData& map, const char* name) {
    const ValueMap* m = map.as_map();
    if (!m) return nullptr;
    auto it = m->find(name);
    return it == m->end() ? nullptr : &it->second;
}

std::optional<double> number(const PlainData& map, const char* name) {
    const PlainData* v = field(map, name);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(&v->data)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&v->data)) return *d;
    return std::nullopt;
}

std::optional<std::string> text(const PlainData& map, const char* name) {
    const PlainData* v = field(map, name);
    const auto* s = v ? std::get_if<std::string>(&v->data) : nullptr;
    return s ? std::optional<std::string>(*s) : std::nullopt;
}

Result<std::vector<float>> samples_of(const PlainData* list) {
    const ValueList* items = list ? list->as_list() : nullptr;
    if (!items) return make_error(std::string("the samples are a list of numbers"));
    std::vector<float> out;
    out.reserve(items->size());
    for (const PlainData& item : *items) {
        if (const auto* i = std::get_if<std::int64_t>(&item.data))
            out.push_back(static_cast<float>(*i));
        else if (const auto* d = std::get_if<double>(&item.data))
            out.push_back(static_cast<float>(*d));
        else
            return make_error(std::string("the samples are a list of numbers"));
    }
    return out;
}

Result<std::pair<std::uint32_t, std::uint16_t>> rate_and_channels(const PlainData& details) {
    const std::optional<double> rate = number(details, "rate");
    const std::optional<double> channels = number(details, "channels");
    if (!rate || *rate < 1 || *rate > 384000) return make_error(std::string("the sample rate is missing or out of range"));
    if (!channels || (*channels != 1 && *channels != 2)) return make_error(std::string("a sound has one or two channels"));
    return std::pair{static_cast<std::uint32_t>(*rate), static_cast<std::uint16_t>(*channels)};
}

std::uint32_t ms(const PlainData& details, const char* name) {
    const double v = number(details, name).value_or(0);
    return v <= 0 ? 0 : static_cast<std::uint32_t>(std::min(v, 3'600'000.0));
}

Result<SoundSource> kind_of(const PlainData& details) {
    const std::string source = text(details, "source").value_or("");
    if (source == "named") {
        std::optional<std::string> name = text(details, "name");
        if (!name) return make_error(std::string("a named sound needs its name"));
        return SoundSource{Named{std::move(*name)}};
    }
    if (source == "bytes") {
        std::optional<std::string> bytes = text(details, "bytes");
        if (!bytes) return make_error(std::string("a sound file needs its bytes"));
        return SoundSource{FileBytes{std::move(*bytes)}};
    }
    if (source == "samples") {
        Result<std::vector<float>> samples = samples_of(field(details, "samples"));
        if (!samples) return make_error(samples.error());
        Result<std::pair<std::uint32_t, std::uint16_t>> format = rate_and_channels(details);
        if (!format) return make_error(format.error());
        return SoundSource{Samples{std::make_shared<const std::vector<float>>(std::move(*samples)), format->first,
                                      format->second}};
    }
    if (source == "note") {
        Synth note;
        note.start_hz = static_cast<float>(number(details, "frequency").value_or(440.0));
        note.end_hz = static_cast<float>(number(details, "end_frequency").value_or(note.start_hz));
        note.duration_ms = ms(details, "duration_ms");
        note.attack_ms = ms(details, "attack_ms");
        note.release_ms = ms(details, "release_ms");
        const double wave = number(details, "wave").value_or(0);
        if (wave < 0 || wave > 4) return make_error(std::string("a note's wave is 0 to 4"));
        note.wave = static_cast<std::uint8_t>(wave);
        return SoundSource{note};
    }
    if (source == "stream") {
        Result<std::pair<std::uint32_t, std::uint16_t>> format = rate_and_channels(details);
        if (!format) return make_error(format.error());
        return SoundSource{StreamSound{format->first, format->second}};
    }
    return make_error("there's no sound source “" + source + "”");
}

}  // namespace

Result<SoundRequest> decode_sound_request(std::uint8_t command, std::uint64_t sound, float volume, bool looped,
                                          const PlainData& details) {
    switch (command) {
    case 0: {
        Result<SoundSource> kind = kind_of(details);
        if (!kind) return make_error(kind.error());
        const float kept = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
        return SoundRequest{sound_request::Play{std::move(*kind), sound, kept, looped}};
    }
    case 1: {
        Result<std::vector<float>> samples = samples_of(&details);
        if (!samples) return make_error(samples.error());
        return SoundRequest{sound_request::Push{sound, std::move(*samples)}};
    }
    case 2: return SoundRequest{sound_request::Stop{sound}};
    case 3: return SoundRequest{sound_request::StopAll{}};
    default: return make_error("there's no sound request " + std::to_string(command));
    }
}

std::string describe_sound(const SoundSource& kind) {
    static constexpr const char* kWaves[] = {"sine", "square", "saw", "triangle", "noise"};
    return std::visit(
        [](const auto& k) -> std::string {
            using K = std::decay_t<decltype(k)>;
            if constexpr (std::is_same_v<K, Named>) {
                return "“" + k.name + "”";
            } else if constexpr (std::is_same_v<K, FileBytes>) {
                return "a sound file (" + std::to_string((k.bytes.size() + 1023) / 1024) + " KB)";
            } else if constexpr (std::is_same_v<K, Samples>) {
                const double frames = static_cast<double>(k.rate) * k.channels;
                const double seconds = frames > 0 && k.samples ? static_cast<double>(k.samples->size()) / frames : 0.0;
                char buffer[48];
                std::snprintf(buffer, sizeof buffer, "%.2f", seconds);
                return std::string(buffer) + " s of its own samples";
            } else if constexpr (std::is_same_v<K, Synth>) {
                return "a " + std::to_string(std::lround(k.start_hz)) + " Hz " + kWaves[std::min<int>(k.wave, 4)] +
                       " note";
            } else {
                return "a stream it feeds";
            }
        },
        kind);
}

}  // namespace tavrik
