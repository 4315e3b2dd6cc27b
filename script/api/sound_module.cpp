#include "script/api/sound_module.h"

#include <array>
#include <charconv>
#include <cmath>

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

// What a sound request asks of the application, as its command byte.
enum class SoundCommand : std::uint8_t { Play = 0, Push = 1, Stop = 2, StopAll = 3 };

constexpr std::size_t kMaxSoundFileBytes = 16'777'216;
constexpr std::uint64_t kMaxPushSamples = 3'840'000;
constexpr std::array<std::string_view, 5> kWaves{"sine", "square", "saw", "triangle", "noise"};

// A number in its shortest decimal form, without an exponent or a fraction when whole.
std::string shortest(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

std::uint64_t queue_play(ValueMap details, float volume, bool looped) {
    const std::uint64_t id = with_host([](ScriptHost& h) { return next_sound_id(h); });
    queue_request(req::PlaySound{static_cast<std::uint8_t>(SoundCommand::Play), id, volume, looped,
                                 PlainData(std::move(details))});
    return id;
}

bool sound_id(std::uint64_t id, Value& out) {
    out = Value::integer(static_cast<std::int64_t>(id));
    return true;
}

// The options object of `play_with` and `synth`; none gives an empty one.
Result<ValueMap> read_sound_options(const Vm& vm, const Value* options) {
    if (!options) return ValueMap{};
    Result<PlainData> data = value_to_data(vm, *options);
    if (!data) return std::move(data).take_error();
    if (const ValueMap* object = data->as_map()) return *object;
    return make_error("a sound's options are an object, like #{ volume: 0.5 }");
}

// A finite number under `key`, or none when absent.
Result<std::optional<double>> read_number(const ValueMap& options, std::string_view key) {
    auto found = options.find(key);
    if (found == options.end()) return std::optional<double>();
    const PlainData& v = found->second;
    double n = 0;
    if (const double* f = v.as_float()) n = *f;
    else if (const std::int64_t* i = v.as_integer()) n = static_cast<double>(*i);
    else return make_error(std::string(key) + " is a number");
    if (!std::isfinite(n)) return make_error(std::string(key) + " is a number");
    return std::optional<double>(n);
}

Result<float> read_volume(const ValueMap& options) {
    Result<std::optional<double>> volume = read_number(options, "volume");
    if (!volume) return std::move(volume).take_error();
    if (!*volume) return 1.0f;
    if (!(**volume >= 0.0 && **volume <= 1.0)) return make_error("volume is from 0 to 1, and " + shortest(**volume) + " isn't");
    return static_cast<float>(**volume);
}

bool play_named(Vm& vm, std::string_view name, const Value* options, Value& out) {
    if (!with_host([&](ScriptHost& h) { return declares_sound(h, name); }))
        return raise(vm, "there's no sound called " + curly(name) + ": name it in the manifest's [[sounds]]");
    Result<ValueMap> object = read_sound_options(vm, options);
    if (!object) return raise(vm, object.error());
    Result<float> volume = read_volume(*object);
    if (!volume) return raise(vm, volume.error());
    bool looped = false;
    if (auto found = object->find("looped"); found != object->end()) {
        if (!found->second.as_bool()) return raise(vm, "looped is true or false");
        looped = *found->second.as_bool();
    }
    ValueMap details;
    details["source"] = PlainData(std::string("named"));
    details["name"] = PlainData(std::string(name));
    return sound_id(queue_play(std::move(details), *volume, looped), out);
}

Result<void> check_frequency(double hz) {
    const float f = static_cast<float>(hz);
    if (f >= 20.0f && f <= 20000.0f) return {};
    return make_error("a note is from 20 to 20000 Hz, and " + shortest(f) + " isn't");
}

Result<void> check_length(std::uint32_t ms) {
    if (ms >= 1 && ms <= 60000) return {};
    return make_error("a note lasts from 1 ms to 60 s");
}

std::uint32_t whole_ms(double v) {
    if (!(v > 0)) return 0;
    if (v >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

ValueMap note_details(float hz, float to_hz, std::uint32_t ms, std::uint32_t attack, std::uint32_t release,
                      std::size_t wave) {
    ValueMap details;
    details["source"] = PlainData(std::string("note"));
    details["frequency"] = PlainData(static_cast<double>(hz));
    details["end_frequency"] = PlainData(static_cast<double>(to_hz));
    details["duration_ms"] = PlainData(static_cast<std::int64_t>(ms));
    details["attack_ms"] = PlainData(static_cast<std::int64_t>(attack));
    details["release_ms"] = PlainData(static_cast<std::int64_t>(release));
    details["wave"] = PlainData(static_cast<std::int64_t>(wave));
    return details;
}

bool synth(Vm& vm, const Value& options, Value& out) {
    Result<ValueMap> object = read_sound_options(vm, &options);
    if (!object) return raise(vm, object.error());
    std::size_t wave = 0;
    if (auto found = object->find("wave"); found != object->end()) {
        const std::string* name = found->second.as_text();
        if (!name) return raise(vm, "wave is a name, like \"square\"");
        auto at = std::find(kWaves.begin(), kWaves.end(), *name);
        if (at == kWaves.end())
            return raise(vm, "there's no wave " + curly(*name) + ": sine, square, saw, triangle or noise");
        wave = static_cast<std::size_t>(at - kWaves.begin());
    }
    std::array<double, 5> numbers{};
    constexpr std::array<std::string_view, 5> kKeys{"hz", "to_hz", "ms", "attack", "release"};
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        Result<std::optional<double>> n = read_number(*object, kKeys[i]);
        if (!n) return raise(vm, n.error());
        const double fallback = i == 0 ? 440.0 : i == 1 ? static_cast<double>(static_cast<float>(numbers[0])) : i == 2 ? 200.0 : i == 3 ? 5.0 : 50.0;
        numbers[i] = n->value_or(fallback);
    }
    const std::uint32_t ms = whole_ms(numbers[2]), attack = whole_ms(numbers[3]), release = whole_ms(numbers[4]);
    if (!raise_if(vm, check_frequency(numbers[0])) || !raise_if(vm, check_frequency(numbers[1])) ||
        !raise_if(vm, check_length(ms)))
        return false;
    Result<float> volume = read_volume(*object);
    if (!volume) return raise(vm, volume.error());
    return sound_id(queue_play(note_details(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), ms, attack,
                                            release, wave),
                               *volume, false),
                    out);
}

Result<std::vector<float>> read_sample_list(const Value& value, std::uint64_t most) {
    const Error not_list = make_error("samples are a list of numbers from -1 to 1");
    if (value.kind() != Kind::Vec) return not_list;
    const auto& items = static_cast<const ListObj*>(value.obj())->items;
    if (items.size() > most)
        return make_error("that's " + std::to_string(items.size()) + " samples, and " + std::to_string(most) +
                          " is the most at once");
    std::vector<float> out;
    out.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        double v = 0;
        if (items[i].kind() == Kind::Float) v = items[i].as_float();
        else if (items[i].kind() == Kind::Int) v = static_cast<double>(items[i].as_int());
        else return make_error("sample " + std::to_string(i + 1) + " isn't a number");
        if (!std::isfinite(v)) return make_error("sample " + std::to_string(i + 1) + " isn't a number");
        out.push_back(static_cast<float>(std::clamp(v, -1.0, 1.0)));
    }
    return out;
}

PlainData samples_data(const std::vector<float>& samples) {
    ValueList list;
    list.reserve(samples.size());
    for (float s : samples) list.emplace_back(static_cast<double>(s));
    return PlainData(std::move(list));
}

// Rate, channels and their samples (at most a minute of them), as `samples` and `wav` read them.
Result<std::pair<SoundFormat, std::vector<float>>> read_samples(Vm& vm, std::span<Value> args) {
    std::int64_t rate = 0, channels = 0;
    if (!vm.arg_int(args, 1, rate) || !vm.arg_int(args, 2, channels)) return make_error("");
    Result<SoundFormat> format = check_rate_and_channels(rate, channels);
    if (!format) return std::move(format).take_error();
    Result<std::vector<float>> samples =
        read_sample_list(args[0], std::uint64_t{format->rate} * format->channels * 60);
    if (!samples) return std::move(samples).take_error();
    return std::pair{*format, std::move(*samples)};
}

void append_le(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

Result<SoundFormat> check_rate_and_channels(std::int64_t rate, std::int64_t channels) {
    if (rate < 8000 || rate > 192000) return make_error("a sound's rate is from 8000 to 192000 a second");
    if (channels != 1 && channels != 2) return make_error("a sound has 1 channel or 2");
    return SoundFormat{static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels)};
}

std::string write_wav(const std::vector<float>& samples, std::uint32_t rate, std::uint16_t channels) {
    const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
    std::string out;
    out.reserve(44 + data_bytes);
    out += "RIFF";
    append_le(out, 36 + data_bytes, 4);
    out += "WAVEfmt ";
    append_le(out, 16, 4);
    append_le(out, 1, 2);
    append_le(out, channels, 2);
    append_le(out, rate, 4);
    append_le(out, rate * channels * 2, 4);
    append_le(out, channels * 2u, 2);
    append_le(out, 16, 2);
    out += "data";
    append_le(out, data_bytes, 4);
    for (float s : samples) {
        const double scaled = std::trunc(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        const auto v = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
        append_le(out, static_cast<std::uint16_t>(v), 2);
    }
    return out;
}

Result<void> install_sound_module(Module& m, const PermissionSet&) {
    return add_functions(
        m,
        {module_fn("play", 1,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       std::string_view name;
                       return vm.arg_string(args, 0, name) && play_named(vm, name, nullptr, out);
                   }),
         module_fn("play_with", 2,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       std::string_view name;
                       return vm.arg_string(args, 0, name) && play_named(vm, name, &args[1], out);
                   }),
         module_fn("play_bytes", 1,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       if (!vm.arg_kind(args, 0, Kind::Bytes)) return false;
                       const auto& bytes = static_cast<const BytesObj*>(args[0].obj())->bytes;
                       if (bytes.size() > kMaxSoundFileBytes) return raise(vm, "a sound file is at most 16 MB");
                       ValueMap details;
                       details["source"] = PlainData(std::string("bytes"));
                       details["bytes"] = PlainData(std::string(bytes.begin(), bytes.end()));
                       return sound_id(queue_play(std::move(details), 1.0f, false), out);
                   }),
         module_fn("tone", 2,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       double hz = 0;
                       std::int64_t ms = 0;
                       if (args[0].kind() != Kind::Float) return vm.arg_error(args, 0, "an f64");
                       if (!vm.arg_int(args, 1, ms)) return false;
                       hz = args[0].as_float();
                       const std::uint32_t length = ms < 0 ? 0 : ms > 4294967295 ? 4294967295u : static_cast<std::uint32_t>(ms);
                       if (!raise_if(vm, check_frequency(hz)) || !raise_if(vm, check_length(length))) return false;
                       const float f = static_cast<float>(hz);
                       return sound_id(queue_play(note_details(f, f, length, 5, 20, 0), 0.5f, false), out);
                   }),
         module_fn("synth", 1, [](Vm& vm, std::span<Value> args, Value& out) { return synth(vm, args[0], out); }),
         module_fn("samples", 3,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       auto read = read_samples(vm, args);
                       if (!read) return read.error().empty() ? false : raise(vm, read.error());
                       ValueMap details;
                       details["source"] = PlainData(std::string("samples"));
                       details["samples"] = samples_data(read->second);
                       details["rate"] = PlainData(static_cast<std::int64_t>(read->first.rate));
                       details["channels"] = PlainData(static_cast<std::int64_t>(read->first.channels));
                       return sound_id(queue_play(std::move(details), 1.0f, false), out);
                   }),
         module_fn("stream", 2,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       std::int64_t rate = 0, channels = 0;
                       if (!vm.arg_int(args, 0, rate) || !vm.arg_int(args, 1, channels)) return false;
                       Result<SoundFormat> format = check_rate_and_channels(rate, channels);
                       if (!format) return raise(vm, format.error());
                       ValueMap details;
                       details["source"] = PlainData(std::string("stream"));
                       details["rate"] = PlainData(static_cast<std::int64_t>(format->rate));
                       details["channels"] = PlainData(static_cast<std::int64_t>(format->channels));
                       return sound_id(queue_play(std::move(details), 1.0f, false), out);
                   }),
         module_fn("push", 2,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       std::int64_t id = 0;
                       if (!vm.arg_int(args, 0, id)) return false;
                       Result<std::vector<float>> samples = read_sample_list(args[1], kMaxPushSamples);
                       if (!samples) return raise(vm, samples.error());
                       const auto count = static_cast<std::int64_t>(samples->size());
                       queue_request(req::PlaySound{static_cast<std::uint8_t>(SoundCommand::Push),
                                                    id < 0 ? 0 : static_cast<std::uint64_t>(id), 1.0f, false,
                                                    samples_data(*samples)});
                       out = Value::integer(count);
                       return true;
                   }),
         module_fn("stop", 1,
                   [](Vm& vm, std::span<Value> args, Value& out) {
                       std::int64_t id = 0;
                       if (!vm.arg_int(args, 0, id)) return false;
                       queue_request(req::PlaySound{static_cast<std::uint8_t>(SoundCommand::Stop),
                                                    id < 0 ? 0 : static_cast<std::uint64_t>(id), 1.0f, false, PlainData()});
                       return nothing(out);
                   }),
         module_fn("stop_all", 0,
                   [](Vm&, std::span<Value>, Value& out) {
                       queue_request(req::PlaySound{static_cast<std::uint8_t>(SoundCommand::StopAll), 0, 1.0f, false,
                                                    PlainData()});
                       return nothing(out);
                   }),
         module_fn("wav", 3, [](Vm& vm, std::span<Value> args, Value& out) {
             auto read = read_samples(vm, args);
             if (!read) return read.error().empty() ? false : raise(vm, read.error());
             return vm.make_bytes(write_wav(read->second, read->first.rate, read->first.channels), out);
         })});
}

}  // namespace tavrik::script::api
