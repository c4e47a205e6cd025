/*
 * Reads key, pad and walk bindings from JSON into an InputBindings and returns one message per
 * faulty spot. read_input_bindings loads the text and hands it to parse_input_bindings, which goes
 * through "actions" first and "walk" second. The helpers above return false with a reason in err,
 * and the caller puts the file and entry in front of it. Each entry is parsed into a local value
 * and moved into out when it turned out whole, so a fault in one does not touch its neighbours.
 */
#include "engine/input/InputBindings.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/scene/JsonFile.h"

namespace {

using nlohmann::json;

constexpr std::string_view kShift = "shift+";

// The strict size test means a bare "Shift+" is not taken as a shifted key; it is looked up whole
// instead. "Shift+Tab" has its first six characters compared with the prefix and leaves "Tab".
bool starts_with_shift(std::string_view word) {
    return word.size() > kShift.size() && same_word(word.substr(0, kShift.size()), kShift);
}

// A list of words; false with err when it is not one.
bool words(const json& j, const char* member, std::vector<std::string>& out, std::string& err) {
    // An empty list passes and adds nothing. On a bad element the words before it stay in out, so
    // callers must look at the result before using it.
    if (!j.is_array()) {
        err = std::string("'") + member + "' must be a list of names, not " + json_file::kind_of(j);
        return false;
    }
    for (const json& w : j) {
        if (!w.is_string()) {
            err = std::string("'") + member + "' must be a list of names, not one holding " + json_file::kind_of(w);
            return false;
        }
        out.push_back(w.get<std::string>());
    }
    return true;
}

// Sorts the named keys into plain and shifted. A null shifted means the caller has no place for
// shifted keys: "Shift+W" is then looked up as one name, and the error text drops its Shift+KEY
// hint. Stops at the first unknown name with the earlier keys already appended, so callers drop
// their lists on false.
bool parse_keys(const json& j, const char* member, std::vector<Key>& plain, std::vector<Key>* shifted,
                std::string& err) {
    std::vector<std::string> names;
    if (!words(j, member, names, err)) {
        return false;
    }
    for (const std::string& name : names) {
        const bool shift = shifted && starts_with_shift(name);
        // Both branches are views into name, so the prefix is cut off without a copy.
        std::optional<Key> key =
            key_from_name(shift ? std::string_view(name).substr(kShift.size()) : std::string_view(name));
        if (!key) {
            err = "unknown key '" + name + "' (" + key_names() + (shifted ? ", each also as Shift+KEY)" : ")");
            return false;
        }
        (shift ? *shifted : plain).push_back(*key);
    }
    return true;
}

bool parse_bool(const json& j, const char* member, bool& out, std::string& err) {
    if (!j.is_boolean()) {
        err = std::string("'") + member + "' must be true or false, not " + json_file::kind_of(j);
        return false;
    }
    out = j.get<bool>();
    return true;
}

// One entry of "actions"; false with err naming what was wrong in it.
bool parse_action(const json& j, InputBindings::Action& a, std::string& err) {
    if (!j.is_object()) {
        err = "an action must be an object, not " + json_file::kind_of(j);
        return false;
    }
    // The contains test has to come first: operator[] on a const json object is undefined for a
    // key that is not there.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        err = "an action needs a \"name\"";
        return false;
    }
    // Stored before the other members are read, so the caller can name the action in its message
    // even when one of them fails.
    a.name = j["name"].get<std::string>();
    // nlohmann's default object keeps its members sorted by key, so with faults in both "keys" and
    // "clicks" it is "clicks" that gets reported; the first fault ends the entry.
    for (const auto& [member, value] : j.items()) {
        bool ok = true;
        if (member == "name") {
            continue;
        } else if (member == "keys") {
            ok = parse_keys(value, "keys", a.keys, &a.shift_keys, err);
        } else if (member == "pad") {
            std::vector<std::string> names;
            ok = words(value, "pad", names, err);
            // Testing ok in the condition skips the loop when the list itself was bad and ends it
            // at the first unknown button.
            for (size_t i = 0; ok && i < names.size(); ++i) {
                std::optional<PadButton> b = pad_button_from_name(names[i]);
                if (!b) {
                    err = "unknown pad button '" + names[i] + "' (" + pad_button_names() + ")";
                    ok = false;
                } else {
                    a.pad.push_back(*b);
                }
            }
        } else if (member == "mouse") {
            ok = parse_bool(value, "mouse", a.mouse, err);
        } else if (member == "frees_mouse") {
            ok = parse_bool(value, "frees_mouse", a.frees_mouse, err);
        } else if (member == "clicks") {
            if (!value.is_string() || value.get<std::string>().empty()) {
                err = "'clicks' must be an object's name, not " + json_file::kind_of(value);
                ok = false;
            } else {
                a.clicks = value.get<std::string>();
            }
        } else {
            err = "unknown member '" + member + "' (name, keys, pad, mouse, clicks, frees_mouse)";
            ok = false;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

// An empty result means no fault. Actions are appended to what out already holds, while a walk
// direction replaces its old keys and a direction the file does not name keeps them. Just two
// faults end the parse at once: text that is not JSON, and a top level that is not an object.
std::vector<std::string> parse_input_bindings(const std::string& text, const std::string& file, InputBindings& out) {
    std::vector<std::string> errors;
    json j;
    std::string err;
    if (!json_file::parse(text, file, j, err)) {
        errors.push_back(err);
        return errors;
    }
    if (!j.is_object()) {
        errors.push_back(file + ": expected {\"actions\": [...], \"walk\": {...}}, not " + json_file::kind_of(j));
        return errors;
    }
    for (const auto& [member, value] : j.items()) {
        if (member != "actions" && member != "walk") {
            // Reported but not fatal: the known members are still read below.
            errors.push_back(file + ": unknown member '" + member + "' (actions, walk)");
        }
    }
    if (j.contains("actions")) {
        const json& actions = j["actions"];
        if (!actions.is_array()) {
            errors.push_back(file + ": 'actions' must be a list, not " + json_file::kind_of(actions));
        } else {
            for (size_t i = 0; i < actions.size(); ++i) {
                InputBindings::Action a;
                const bool ok = parse_action(actions[i], a, err);
                // Built before a is moved from below. The index counts from 0, so the third entry
                // reads like: actions[2] "Jump".
                const std::string entry = file + ": actions[" + std::to_string(i) + "]" +
                                          (a.name.empty() ? std::string() : " \"" + a.name + "\"") + ": ";
                // The first entry of a name wins, and names are compared exactly, case included. A
                // faulty entry never reaches out, so a later correct one of the same name is still
                // accepted.
                if (ok && std::any_of(out.actions.begin(), out.actions.end(),
                                      [&](const InputBindings::Action& b) { return b.name == a.name; })) {
                    errors.push_back(entry + "bound twice (give each action one entry)");
                } else if (!ok) {
                    errors.push_back(entry + err);
                } else {
                    out.actions.push_back(std::move(a));
                }
            }
        }
    }
    if (j.contains("walk")) {
        const json& walk = j["walk"];
        // The position here is the index into out.walk, so "left" fills walk[2]. Reordering this
        // list would swap the directions.
        static constexpr const char* kDirections[] = {"up", "down", "left", "right"};
        if (!walk.is_object()) {
            errors.push_back(file + ": 'walk' must be an object, not " + json_file::kind_of(walk));
        } else {
            for (const auto& [member, value] : walk.items()) {
                // A lambda cannot capture a structured binding before C++20; it can capture this
                // reference.
                const std::string& direction = member;
                auto* d = std::find_if(std::begin(kDirections), std::end(kDirections),
                                       [&](const char* n) { return direction == n; });
                std::vector<Key> keys;
                if (d == std::end(kDirections)) {
                    errors.push_back(file + ": walk." + member + ": unknown direction (up, down, left, right)");
                } else if (!parse_keys(value, member.c_str(), keys, nullptr, err)) {
                    errors.push_back(file + ": walk." + member + ": " + err);
                } else {
                    // Reached with the whole list parsed, so a bad key name leaves the direction
                    // as it was.
                    out.walk[size_t(d - std::begin(kDirections))] = std::move(keys);
                }
            }
        }
    }
    return errors;
}

std::vector<std::string> read_input_bindings(const std::string& file, InputBindings& out) {
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined gives false and
    // counts as missing.
    if (!std::filesystem::exists(file, ec)) {
        return {};
    }
    std::string err;
    std::optional<std::string> text = json_file::read_text(file, err);
    if (!text) {
        return {err};
    }
    return parse_input_bindings(*text, file, out);
}
