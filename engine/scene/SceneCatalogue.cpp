/*
 * Reads the ordered list of scene names and maps between a name and its position, which serves as
 * the build index. load reads the file and hands its text to parse, which checks each entry before
 * replacing the stored list. Both lookups report a miss by value, -1 or an empty string, and do
 * not throw.
 */
#include "engine/scene/SceneCatalogue.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Content.h"
#include "engine/scene/JsonFile.h"

bool SceneCatalogue::load(const std::string& file, std::string& err) {
    auto text = json_file::read_text(file, err);
    return text && parse(*text, file, err);
}

bool SceneCatalogue::parse(const std::string& text, const std::string& file, std::string& err) {
    nlohmann::json j;
    if (!json_file::parse(text, file, j, err)) {
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        err = file + ": expected {\"scenes\": [\"NAME\", ...]}";
        return false;
    }
    // Names gather in a local list, so a fault at any entry leaves the previous catalogue
    // untouched.
    std::vector<std::string> names;
    for (const auto& s : j["scenes"]) {
        if (!s.is_string() || s.get<std::string>().empty()) {
            // The count of names accepted so far is also the position of the faulty entry, counted
            // from 0.
            err = file + ": scene " + std::to_string(names.size()) + " must be a non-empty name";
            return false;
        }
        // A name is a file under content/scenes, so it follows the rule of every content name.
        if (!is_content_name(s.get<std::string>())) {
            err = file + ": scene '" + s.get<std::string>() + "' is not a name inside content/scenes";
            return false;
        }
        for (const auto& existing : names) {
            // A repeated name would be ambiguous, as index_of returns only the first match.
            if (existing == s.get<std::string>()) {
                err = file + ": scene '" + existing + "' is listed twice";
                return false;
            }
        }
        names.push_back(s.get<std::string>());
    }
    names_ = std::move(names);
    return true;
}

int SceneCatalogue::index_of(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return int(i);
        }
    }
    return -1;
}

const std::string& SceneCatalogue::name_of(int index) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::string none;
    return index >= 0 && size_t(index) < names_.size() ? names_[size_t(index)] : none;
}
