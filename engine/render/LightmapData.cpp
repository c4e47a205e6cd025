#include "engine/render/LightmapData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <glm/gtc/packing.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/FileBytes.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextureLoader.h"
#include "engine/scene/JsonFile.h"

namespace {

constexpr char kProbeMagic[8] = {'E', 'R', 'P', 'R', 'O', 'B', 'E', '2'};
// A scene's probes and layers stay far below these; more is a damaged file.
constexpr size_t kMaxProbes = 1u << 20;
constexpr size_t kMaxLayers = 256;

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((v >> (8 * i)) & 0xffu));
    }
}
void put_f32(std::string& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    put_u32(out, v);
}
// Probe light as half floats: plenty for light that is blended and shaded, at half the bytes.
void put_f16(std::string& out, float f) {
    const uint16_t v = glm::packHalf1x16(f);
    out.push_back(char(v & 0xffu));
    out.push_back(char(v >> 8));
}
float get_f16(const uint8_t* p) {
    const float f = glm::unpackHalf1x16(uint16_t(p[0] | p[1] << 8));
    return std::isfinite(f) ? f : 0.0f;
}
uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
float get_f32(const uint8_t* p) {
    const uint32_t v = get_u32(p);
    float f = 0;
    std::memcpy(&f, &v, 4);
    return std::isfinite(f) ? f : 0.0f;
}

std::string layer_file(size_t i) {
    return "layer" + std::to_string(i) + ".png";
}

bool fail(std::string* error, const std::string& text) {
    if (error) {
        *error = text;
    }
    return false;
}

}  // namespace

std::array<uint8_t, 4> encode_rgbm(vec3 c) {
    c = glm::clamp(c / kLightmapRange, vec3(0), vec3(1));
    const float peak = std::max({c.x, c.y, c.z, 1e-6f});
    const float m = std::clamp(std::ceil(peak * 255.0f) / 255.0f, 1.0f / 255.0f, 1.0f);
    std::array<uint8_t, 4> out{};
    for (int i = 0; i < 3; ++i) {
        out[size_t(i)] = uint8_t(std::clamp(std::lround(c[i] / m * 255.0f), 0l, 255l));
    }
    out[3] = uint8_t(std::lround(m * 255.0f));
    return out;
}

vec3 decode_rgbm(const uint8_t* p) {
    const float m = float(p[3]) / 255.0f * kLightmapRange;
    return vec3(float(p[0]), float(p[1]), float(p[2])) / 255.0f * m;
}

bool write_lightmap(const std::string& dir, const LightmapData& data, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // What an earlier bake left of more layers goes, so the folder holds this bake alone.
    for (size_t i = data.layers.size(); std::filesystem::exists(dir + "/" + layer_file(i), ec); ++i) {
        std::filesystem::remove(dir + "/" + layer_file(i), ec);
    }
    nlohmann::json j;
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(data.hash));
    j["hash"] = hash;
    j["atlas"] = {data.atlas.x, data.atlas.y};
    j["range"] = kLightmapRange;
    nlohmann::json surfaces = nlohmann::json::array();
    for (size_t i = 0; i < data.charts.size(); ++i) {
        nlohmann::json charts = nlohmann::json::array();
        for (const glm::ivec4& c : data.charts[i]) {
            charts.push_back({c.x, c.y, c.z, c.w});
        }
        surfaces.push_back({{"path", i < data.surface_paths.size() ? data.surface_paths[i] : ""}, {"charts", charts}});
    }
    j["surfaces"] = surfaces;
    nlohmann::json layers = nlohmann::json::array();
    for (size_t i = 0; i < data.layers.size(); ++i) {
        layers.push_back({{"group", data.layers[i].group}, {"file", layer_file(i)}});
    }
    j["layers"] = layers;
    j["probes"] = {{"origin", {data.probe_origin.x, data.probe_origin.y, data.probe_origin.z}},
                   {"spacing", data.probe_spacing},
                   {"count", {data.probe_count.x, data.probe_count.y, data.probe_count.z}},
                   {"file", "probes.bin"}};
    {
        std::ofstream out(dir + "/lightmap.json", std::ios::trunc);
        out << "// Baked by errand --bake-lighting; do not edit.\n" << j.dump(1) << "\n";
        if (!out) {
            return fail(error, "cannot write " + dir + "/lightmap.json");
        }
    }
    const size_t texels = size_t(data.atlas.x) * size_t(data.atlas.y);
    for (size_t i = 0; i < data.layers.size(); ++i) {
        Texture2D image;
        image.width = data.atlas.x;
        image.height = data.atlas.y;
        image.rgba.resize(texels * 4);
        for (size_t t = 0; t < texels && t < data.layers[i].texels.size(); ++t) {
            const auto rgbm = encode_rgbm(data.layers[i].texels[t]);
            std::copy(rgbm.begin(), rgbm.end(), image.rgba.begin() + std::ptrdiff_t(t * 4));
        }
        if (!write_png(dir + "/" + layer_file(i), image, error)) {
            return false;
        }
    }
    const size_t probes = size_t(data.probe_count.x) * size_t(data.probe_count.y) * size_t(data.probe_count.z);
    std::string bytes(kProbeMagic, sizeof kProbeMagic);
    put_u32(bytes, uint32_t(data.layers.size()));
    put_u32(bytes, uint32_t(probes));
    for (size_t p = 0; p < probes; ++p) {
        put_f32(bytes, p < data.probe_valid.size() ? data.probe_valid[p] : 0.0f);
    }
    for (const LightmapLayer& layer : data.layers) {
        for (size_t p = 0; p < probes; ++p) {
            for (int side = 0; side < 6; ++side) {
                const vec3 c = p < layer.probes.size() ? layer.probes[p][size_t(side)] : vec3(0);
                put_f16(bytes, c.x), put_f16(bytes, c.y), put_f16(bytes, c.z);
            }
        }
    }
    std::ofstream out(dir + "/probes.bin", std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        return fail(error, "cannot write " + dir + "/probes.bin");
    }
    return true;
}

bool read_lightmap(const std::string& dir, LightmapData& out, std::string* error) {
    const std::string meta_path = dir + "/lightmap.json";
    nlohmann::json j;
    std::string err;
    if (!json_file::load(meta_path, j, err)) {
        return fail(error, err);
    }
    try {
        out = LightmapData{};
        out.hash = std::stoull(j.at("hash").get<std::string>(), nullptr, 16);
        out.atlas = {j.at("atlas").at(0).get<int>(), j.at("atlas").at(1).get<int>()};
        if (out.atlas.x < 0 || out.atlas.y < 0 || out.atlas.x > kMaxImageSide || out.atlas.y > kMaxImageSide) {
            return fail(error, meta_path + ": the atlas size is out of range");
        }
        for (const auto& s : j.at("surfaces")) {
            out.surface_paths.push_back(s.at("path").get<std::string>());
            auto& charts = out.charts.emplace_back();
            for (const auto& c : s.at("charts")) {
                const glm::ivec4 r(c.at(0).get<int>(), c.at(1).get<int>(), c.at(2).get<int>(), c.at(3).get<int>());
                if (r.x < 0 || r.y < 0 || r.z <= 0 || r.w <= 0 || r.x + r.z > out.atlas.x || r.y + r.w > out.atlas.y) {
                    return fail(error,
                                meta_path + ": a chart of " + out.surface_paths.back() + " lies outside the atlas");
                }
                charts.push_back(r);
            }
        }
        const auto& probes = j.at("probes");
        out.probe_origin = {probes.at("origin").at(0).get<float>(), probes.at("origin").at(1).get<float>(),
                            probes.at("origin").at(2).get<float>()};
        out.probe_spacing = std::max(probes.at("spacing").get<float>(), 0.01f);
        out.probe_count = {probes.at("count").at(0).get<int>(), probes.at("count").at(1).get<int>(),
                           probes.at("count").at(2).get<int>()};
        const auto& layers = j.at("layers");
        if (layers.size() > kMaxLayers) {
            return fail(error, meta_path + ": too many layers");
        }
        for (const auto& l : layers) {
            out.layers.push_back({l.at("group").get<std::string>(), {}, {}});
        }
    } catch (const nlohmann::json::exception& e) {
        return fail(error, meta_path + ": " + e.what());
    }
    if (glm::any(glm::lessThan(out.probe_count, glm::ivec3(0)))) {
        return fail(error, meta_path + ": the probe grid is out of range");
    }
    const size_t texels = size_t(out.atlas.x) * size_t(out.atlas.y);
    for (size_t i = 0; i < out.layers.size(); ++i) {
        const std::string path = dir + "/" + layer_file(i);
        std::string image_error;
        std::optional<Texture2D> image = load_image_file(path, &image_error);
        if (!image) {
            return fail(error, image_error);
        }
        if (image->width != out.atlas.x || image->height != out.atlas.y) {
            return fail(error, path + " is not the atlas's size");
        }
        out.layers[i].texels.resize(texels);
        for (size_t t = 0; t < texels; ++t) {
            out.layers[i].texels[t] = decode_rgbm(&image->rgba[t * 4]);
        }
    }
    const size_t probes = size_t(out.probe_count.x) * size_t(out.probe_count.y) * size_t(out.probe_count.z);
    if (probes > kMaxProbes) {
        return fail(error, meta_path + ": too many probes");
    }
    const std::string probe_path = dir + "/probes.bin";
    std::vector<uint8_t> bytes;
    const size_t expected = 16 + probes * 4 + out.layers.size() * probes * 18 * 2;
    if (!read_file_bytes(probe_path, expected, bytes, err)) {
        return fail(error, err);
    }
    if (bytes.size() != expected || std::memcmp(bytes.data(), kProbeMagic, 8) != 0 ||
        get_u32(&bytes[8]) != out.layers.size() || get_u32(&bytes[12]) != probes) {
        return fail(error, probe_path + " does not match " + meta_path);
    }
    const uint8_t* p = &bytes[16];
    out.probe_valid.resize(probes);
    for (size_t i = 0; i < probes; ++i, p += 4) {
        out.probe_valid[i] = get_f32(p);
    }
    for (LightmapLayer& layer : out.layers) {
        layer.probes.resize(probes);
        for (auto& cube : layer.probes) {
            for (vec3& c : cube) {
                c = vec3(get_f16(p), get_f16(p + 2), get_f16(p + 4));
                p += 6;
            }
        }
    }
    return true;
}
