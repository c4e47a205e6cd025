#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Small binary glTF files made in a test: meshes of float attributes and
// uint32 indices, nodes, materials. Coordinates are glTF's (right-handed).
class GlbWriter {
public:
    nlohmann::json doc = {
        {"asset", {{"version", "2.0"}}}, {"scene", 0}, {"scenes", {{{"nodes", nlohmann::json::array()}}}}};

    // An accessor over floats (components 1 to 4, or 16 for matrices); returns its index.
    int floats(const std::vector<float>& values, int components) {
        static const char* kTypes[] = {"", "SCALAR", "VEC2", "VEC3", "VEC4"};
        int view = add_view(values.data(), values.size() * 4);
        doc["accessors"].push_back({{"bufferView", view},
                                    {"componentType", 5126},
                                    {"count", values.size() / size_t(components)},
                                    {"type", components == 16 ? "MAT4" : kTypes[components]}});
        return int(doc["accessors"].size()) - 1;
    }
    // Four joint indices a vertex, as unsigned bytes (a skinned mesh's JOINTS_0).
    int joints(const std::vector<uint8_t>& values) {
        int view = add_view(values.data(), values.size());
        doc["accessors"].push_back(
            {{"bufferView", view}, {"componentType", 5121}, {"count", values.size() / 4}, {"type", "VEC4"}});
        return int(doc["accessors"].size()) - 1;
    }
    int indices(const std::vector<uint32_t>& values) {
        int view = add_view(values.data(), values.size() * 4);
        doc["accessors"].push_back(
            {{"bufferView", view}, {"componentType", 5125}, {"count", values.size()}, {"type", "SCALAR"}});
        return int(doc["accessors"].size()) - 1;
    }
    // A primitive: attributes by name to accessor, optional indices and material.
    static nlohmann::json primitive(nlohmann::json attributes, int index_accessor = -1, int material = -1) {
        nlohmann::json p = {{"attributes", std::move(attributes)}};
        if (index_accessor >= 0) {
            p["indices"] = index_accessor;
        }
        if (material >= 0) {
            p["material"] = material;
        }
        return p;
    }
    int mesh(std::vector<nlohmann::json> primitives) {
        doc["meshes"].push_back({{"primitives", primitives}});
        return int(doc["meshes"].size()) - 1;
    }
    // A node; a root of the scene unless a parent takes it as a child.
    int node(nlohmann::json n, bool root = true) {
        doc["nodes"].push_back(std::move(n));
        int index = int(doc["nodes"].size()) - 1;
        if (root) {
            doc["scenes"][0]["nodes"].push_back(index);
        }
        return index;
    }
    int material(nlohmann::json m) {
        doc["materials"].push_back(std::move(m));
        return int(doc["materials"].size()) - 1;
    }
    // A square of side 2 in the XY plane at z, facing +z (glTF), as one primitive.
    nlohmann::json square(float z = 0, int material = -1, bool with_uv1 = false) {
        nlohmann::json a = {{"POSITION", floats({-1, -1, z, 1, -1, z, 1, 1, z, -1, 1, z}, 3)},
                            {"NORMAL", floats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, 3)},
                            {"TEXCOORD_0", floats({0, 1, 1, 1, 1, 0, 0, 0}, 2)}};
        if (with_uv1) {
            a["TEXCOORD_1"] = floats({0.5f, 0.5f, 1, 0.5f, 1, 1, 0.5f, 1}, 2);
        }
        return primitive(a, indices({0, 1, 2, 0, 2, 3}), material);
    }

    // A cube of side 2 round the origin: the square at z = 1 six times, each
    // node turned to face another way out.
    void cube(int material = -1) {
        constexpr float r = 0.70710678f;
        const int square_mesh = mesh({square(1, material)});
        for (const std::vector<float>& turn : std::vector<std::vector<float>>{
                 {0, 0, 0, 1}, {0, 1, 0, 0}, {0, r, 0, r}, {0, -r, 0, r}, {-r, 0, 0, r}, {r, 0, 0, r}}) {
            node({{"mesh", square_mesh}, {"rotation", turn}});
        }
    }

    std::vector<uint8_t> bytes() const {
        std::string text = doc.dump();
        while (text.size() % 4) {
            text += ' ';
        }
        std::vector<uint8_t> bin = bin_;
        while (bin.size() % 4) {
            bin.push_back(0);
        }
        nlohmann::json with_buffer = nlohmann::json::parse(text);
        if (!bin.empty()) {
            with_buffer["buffers"] = {{{"byteLength", bin.size()}}};
        }
        text = with_buffer.dump();
        while (text.size() % 4) {
            text += ' ';
        }
        std::vector<uint8_t> out;
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(uint8_t(v >> (8 * i)));
            }
        };
        const uint32_t total = uint32_t(12 + 8 + text.size() + (bin.empty() ? 0 : 8 + bin.size()));
        u32(0x46546C67);
        u32(2);
        u32(total);
        u32(uint32_t(text.size()));
        u32(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        if (!bin.empty()) {
            u32(uint32_t(bin.size()));
            u32(0x004E4942);
            out.insert(out.end(), bin.begin(), bin.end());
        }
        return out;
    }
    void write(const std::string& path) const {
        std::vector<uint8_t> b = bytes();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

private:
    int add_view(const void* data, size_t size) {
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", size}});
        const auto* p = static_cast<const uint8_t*>(data);
        bin_.insert(bin_.end(), p, p + size);
        while (bin_.size() % 4) {
            bin_.push_back(0);
        }
        return int(doc["bufferViews"].size()) - 1;
    }

    std::vector<uint8_t> bin_;
};
