/*
 * Locates the content folder, builds paths inside it and loads the layer names. default_directory
 * probes near the executable before falling back to the source tree, and the constructor trims the
 * result so that path can join with a single slash. load_layers passes the file's text to
 * parse_layers, which writes into the shared Layers table.
 */
#include "engine/scene/Content.h"

#include <filesystem>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/Layers.h"
#include "engine/scene/JsonFile.h"

namespace fs = std::filesystem;

Content::Content(std::string directory) : directory_(std::move(directory)) {
    // "content//" becomes "content", while the root "/" keeps its only character.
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
    // With an error_code, exists returns false instead of throwing, so a failed lookup counts as a
    // missing file.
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
            // stoi stops at the first non-digit: "8x" gives 8 with used = 1, and the length 2
            // exposes the leftover.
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
        // Names are applied as they are met, so those set before a bad entry remain.
        Layers::set(index, name.get<std::string>());
    }
    return true;
}

bool is_content_name(std::string_view name) {
    // Two dots are refused anywhere, so even "a..b.png" fails.
    return !name.empty() && name.front() != '/' && name.find("..") == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string Content::default_directory() {
    std::error_code ec;
    if (char* base = SDL_GetBasePath()) {
        std::string dir = base;
        SDL_free(base);
        for (const char* candidate : {"content", "../content", "../../content"}) {
            // The catalogue serves as the marker; a folder that is merely called content does not
            // match.
            fs::path p = fs::path(dir) / candidate / "scenes" / "catalogue.json";
            if (fs::exists(p, ec)) {
                return fs::weakly_canonical(fs::path(dir) / candidate, ec).string();
            }
        }
    }
    return std::string(ERRAND_SOURCE_DIR) + "/content";
}
