#include "ui/kit/swatches.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavrik {
namespace {

constexpr std::size_t kSamplesAimedAt = 4096;
constexpr std::uint8_t kOpaqueEnough = 128;
constexpr std::size_t kMostClusters = 5;
constexpr float kLeastSpread = 0.0001f;
constexpr int kMostIterations = 16;
constexpr float kAccentLeastShare = 0.02f;
constexpr float kAccentLeastChroma = 0.04f;

struct Sample {
    Oklab lab;
    float lr, lg, lb;
};

std::array<float, 256> linear_table() {
    std::array<float, 256> t{};
    for (int v = 0; v < 256; ++v)
        t[v] = v <= 10 ? static_cast<float>(v) / 3294.6f : std::pow((static_cast<float>(v) + 14.025f) / 269.025f, 2.4f);
    return t;
}

const std::array<float, 256>& linear() {
    static const std::array<float, 256> table = linear_table();
    return table;
}

}  // namespace

Oklab oklab_linear(float r, float g, float b) {
    const float l = std::cbrt(0.4122214708f * r + 0.5363325363f * g + 0.0514459929f * b);
    const float m = std::cbrt(0.2119034982f * r + 0.6806995451f * g + 0.1073969566f * b);
    const float s = std::cbrt(0.0883024619f * r + 0.2817188376f * g + 0.6299787005f * b);
    return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
            1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
            0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

namespace {

float distance2(const Oklab& x, const Oklab& y) {
    const float dl = x.l - y.l, da = x.a - y.a, db = x.b - y.b;
    return dl * dl + da * da + db * db;
}

std::uint8_t encode(float x) {
    float v;
    if (!(x > 0.0f))
        v = 0.0f;
    else if (x <= 0.0031308f)
        v = x * 3294.6f + 0.5f;
    else if (x <= 1.0f)
        v = std::pow(x, 1.0f / 2.4f) * 269.025f - 14.025f + 0.5f;
    else
        v = 255.0f;
    return static_cast<std::uint8_t>(std::min(255.0f, std::max(0.0f, std::trunc(v))));
}

using Cluster = PictureCluster;

SwatchColor mean_colour(const PictureCluster& k) {
    const double n = static_cast<double>(k.count);
    return {encode(static_cast<float>(k.sr / n)), encode(static_cast<float>(k.sg / n)),
            encode(static_cast<float>(k.sb / n)), 255};
}

}  // namespace

float srgb_byte_to_linear(std::uint8_t v) { return linear()[v]; }

Swatches extract_swatches(std::span<const std::uint8_t> rgba) {
    const std::size_t pixels = rgba.size() / 4;
    const std::size_t step = pixels < kSamplesAimedAt ? 1 : pixels / kSamplesAimedAt;
    const auto& lin = linear();
    std::vector<Sample> samples;
    samples.reserve(std::min(pixels, kSamplesAimedAt + 1));
    for (std::size_t i = 0; i < pixels; i += step) {
        const std::uint8_t* p = rgba.data() + i * 4;
        if (p[3] < kOpaqueEnough) continue;
        const float r = lin[p[0]], g = lin[p[1]], b = lin[p[2]];
        samples.push_back({oklab_linear(r, g, b), r, g, b});
    }
    Swatches out;
    if (samples.empty()) return out;

    std::vector<Oklab> centres;
    {
        double l = 0, a = 0, b = 0;
        for (const Sample& s : samples) l += s.lab.l, a += s.lab.a, b += s.lab.b;
        const double n = static_cast<double>(samples.size());
        centres.push_back({static_cast<float>(l / n), static_cast<float>(a / n), static_cast<float>(b / n)});
    }
    std::vector<float> nearest(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) nearest[i] = distance2(samples[i].lab, centres[0]);
    while (centres.size() < kMostClusters) {
        std::size_t far = 0;
        for (std::size_t i = 1; i < samples.size(); ++i)
            if (nearest[i] >= nearest[far]) far = i;
        if (nearest[far] < kLeastSpread) break;
        centres.push_back(samples[far].lab);
        for (std::size_t i = 0; i < samples.size(); ++i)
            nearest[i] = std::min(nearest[i], distance2(samples[i].lab, centres.back()));
    }

    std::vector<std::size_t> assigned(samples.size(), 0);
    for (int iteration = 0; iteration < kMostIterations; ++iteration) {
        bool changed = false;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            std::size_t best = 0;
            float best_d = distance2(samples[i].lab, centres[0]);
            for (std::size_t c = 1; c < centres.size(); ++c) {
                const float d = distance2(samples[i].lab, centres[c]);
                if (d < best_d) best = c, best_d = d;
            }
            if (best != assigned[i]) changed = true;
            assigned[i] = best;
        }
        if (iteration > 0 && !changed) break;
        std::vector<std::array<double, 3>> sums(centres.size(), {0, 0, 0});
        std::vector<std::size_t> counts(centres.size(), 0);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            auto& s = sums[assigned[i]];
            s[0] += samples[i].lab.l, s[1] += samples[i].lab.a, s[2] += samples[i].lab.b;
            ++counts[assigned[i]];
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            if (counts[c] == 0) continue;
            const double n = static_cast<double>(counts[c]);
            centres[c] = {static_cast<float>(sums[c][0] / n), static_cast<float>(sums[c][1] / n),
                          static_cast<float>(sums[c][2] / n)};
        }
    }

    std::vector<Cluster> clusters(centres.size());
    for (std::size_t c = 0; c < centres.size(); ++c) clusters[c].centre = centres[c];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        Cluster& k = clusters[assigned[i]];
        k.sr += samples[i].lr, k.sg += samples[i].lg, k.sb += samples[i].lb;
        ++k.count;
    }
    std::erase_if(clusters, [](const Cluster& k) { return k.count == 0; });
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const Cluster& x, const Cluster& y) { return x.count > y.count; });

    out.colours = swatch_colors(clusters, samples.size());
    out.accent = accent_swatch(clusters, samples.size(), out.accent);
    return out;
}

std::vector<ColourSwatch> swatch_colors(std::span<const PictureCluster> clusters, std::uint64_t total) {
    std::vector<ColourSwatch> out;
    for (const PictureCluster& k : clusters)
        out.push_back({mean_colour(k), static_cast<float>(k.count) / static_cast<float>(total)});
    return out;
}

std::optional<SwatchColor> accent_swatch(std::span<const PictureCluster> clusters, std::uint64_t total,
                                         std::optional<SwatchColor> start) {
    float best_score = -1.0f;
    for (const PictureCluster& k : clusters) {
        const float share = static_cast<float>(k.count) / static_cast<float>(total);
        const float chroma = std::hypot(k.centre.a, k.centre.b);
        if (share < kAccentLeastShare || chroma < kAccentLeastChroma) continue;
        const float score = std::clamp(k.centre.l, 0.25f, 0.75f) * chroma * std::sqrt(share);
        if (score >= best_score) {
            best_score = score;
            start = mean_colour(k);
        }
    }
    return start;
}

}  // namespace tavrik
