/*
 * Finds the folder that holds the game's data, builds paths inside it and fills the layer table
 * from its JSON file. default_directory passes the executable's folder and two build-time macros
 * to find_directory, which probes the candidates on disk. load_layers goes through path and a
 * size-limited read to parse_layers, which writes into the static Layers table, not into the
 * object. is_content_name judges the text of a name alone and touches no disk.
 */
#include "engine/scene/Content.h"

#include <filesystem>
#include <vector>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/scene/JsonFile.h"

namespace fs = std::filesystem;

Content::Content(std::string directory) : directory_(std::move(directory)) {
    // path adds its own slash, so "data//" is cut to "data" first; the size test keeps a lone "/"
    // from becoming empty.
    while (directory_.size() > 1 && directory_.back() == '/') {
        directory_.pop_back();
    }
}

std::string Content::path(std::string_view relative) const {
    if (relative.empty()) {
        return directory_;
    }
    return directory_ + "/" + std::string(relative);
}

bool Content::load_layers(std::string& err) const {
    std::string file = path("layers.json");
    std::error_code ec;
    // The error_code form does not throw; a query that fails reads as a missing file.
    if (!fs::exists(file, ec)) {
        return true;
    }
    auto text = json_file::read_text(file, err);
    return text && parse_layers(*text, file, err);
}

bool Content::parse_layers(const std::string& text, const std::string& file, std::string& err) {
    nlohmann::json j;
    if (!json_file::parse(text, file, j, err)) {
        return false;
    }
    // {"layers": {"8": "Ground", ...}}: slot number to name.
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_object()) {
        err = file + ": expected {\"layers\": {\"INDEX\": \"NAME\", ...}}";
        return false;
    }
    for (const auto& [key, name] : j["layers"].items()) {
        int index = -1;
        try {
            size_t used = 0;
            index = std::stoi(key, &used);
            // stoi stops at the first character that is not a digit: "8x" gives 8 with used 1
            // against a size of 2, and is refused.
            if (used != key.size()) {
                index = -1;
            }
        } catch (const std::exception&) {
            index = -1;
        }
        if (index < 0 || index >= Layers::kCount) {
            err = file + ": layer index '" + key + "' is not a number from 0 to 31";
            return false;
        }
        if (!name.is_string()) {
            err = file + ": layer " + key + " must be named by a string, not " + json_file::kind_of(name);
            return false;
        }
        Layers::set(index, name.get<std::string>());
    }
    return true;
}

bool is_content_name(std::string_view name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string Content::find_directory(const std::string& binary_dir, const std::string& data_from_binary,
                                    const std::string& source_dir) {
    std::error_code ec;
    // The catalogue is the marker, so a folder that merely happens to be called content is passed
    // over.
    auto holds_catalogue = [&ec](const fs::path& dir) { return fs::exists(dir / "scenes" / "catalogue.json", ec); };
    if (!binary_dir.empty()) {
        std::vector<fs::path> candidates;
        for (const char* beside : {"content", "../content", "../../content"}) {
            candidates.push_back(fs::path(binary_dir) / beside);
        }
        if (!data_from_binary.empty()) {
            candidates.push_back(fs::path(binary_dir) / data_from_binary);
        }
        for (const fs::path& dir : candidates) {
            if (holds_catalogue(dir)) {
                return fs::weakly_canonical(dir, ec).string();
            }
        }
    }
    // The fallback is returned without a check; a missing folder shows up when something is read
    // from it.
    return source_dir + "/content";
}

std::string Content::default_directory() {
    std::string binary_dir;
    // SDL may return null, which leaves binary_dir empty and skips the candidates; otherwise the
    // caller must free the string.
    if (char* base = SDL_GetBasePath()) {
        binary_dir = base;
        SDL_free(base);
    }
    return find_directory(binary_dir, ERRAND_DATA_FROM_BINARY, ERRAND_SOURCE_DIR);
}
