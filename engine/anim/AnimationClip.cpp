#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/scene/JsonFile.h"

using nlohmann::json;

namespace {

std::optional<Value> key_value(const json& j) {
    if (j.is_boolean()) {
        return Value(j.get<bool>());
    }
    if (j.is_number()) {
        return Value(j.get<double>());
    }
    if (j.is_array() && j.size() >= 2 && j.size() <= 4) {
        for (const auto& e : j) {
            if (!e.is_number()) {
                return std::nullopt;
            }
        }
        if (j.size() == 2) {
            return Value(vec2(j[0].get<float>(), j[1].get<float>()));
        }
        if (j.size() == 3) {
            return Value(vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()));
        }
        // Four numbers: a colour with its alpha (fades of texts and panels).
        return Value(vec4(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()));
    }
    return std::nullopt;
}

void split_target(const std::string& s, std::string& path, std::string& component) {
    size_t hash = s.find('#');
    path = s.substr(0, hash);
    component = hash == std::string::npos ? "" : s.substr(hash + 1);
}

}  // namespace

Value AnimationTrack::sample(float t) const {
    if (keys.empty()) {
        return {};
    }
    if (t <= keys.front().time) {
        return keys.front().value;
    }
    if (t >= keys.back().time) {
        return keys.back().value;
    }
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const AnimationKey& k) { return time < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    if (interpolation == Interpolation::Step || b.time <= a.time) {
        return a.value;
    }
    float u = (t - a.time) / (b.time - a.time);
    if (auto* va = std::get_if<vec3>(&a.value.data)) {
        if (auto* vb = std::get_if<vec3>(&b.value.data)) {
            return Value(glm::mix(*va, *vb, u));
        }
    }
    if (auto* va = std::get_if<vec4>(&a.value.data)) {
        if (auto* vb = std::get_if<vec4>(&b.value.data)) {
            return Value(glm::mix(*va, *vb, u));
        }
    }
    if (auto* va = std::get_if<vec2>(&a.value.data)) {
        if (auto* vb = std::get_if<vec2>(&b.value.data)) {
            return Value(glm::mix(*va, *vb, u));
        }
    }
    if (auto* da = std::get_if<double>(&a.value.data)) {
        if (auto* db = std::get_if<double>(&b.value.data)) {
            return Value(*da + (*db - *da) * double(u));
        }
    }
    // Bools and anything else hold until the next key.
    return a.value;
}

std::shared_ptr<AnimationClip> AnimationClip::parse(const std::string& text, const std::string& file,
                                                    std::string& err) {
    json j;
    if (!json_file::parse(text, file, j, err)) {
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    auto fail = [&](const std::string& what) {
        err = file + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) {
        return fail("a clip is an object");
    }
    clip->loop = j.value("loop", false);
    float last_key = 0;
    for (const auto& jt : j.value("tracks", json::array())) {
        AnimationTrack t;
        std::string target = jt.value("path", "");
        t.path = target;
        std::string prop = jt.value("property", "position");
        if (prop == "position") {
            t.property = TrackProperty::Position;
        } else if (prop == "rotation") {
            t.property = TrackProperty::Rotation;
        } else if (prop == "scale") {
            t.property = TrackProperty::Scale;
        } else if (prop == "active") {
            t.property = TrackProperty::Active;
            t.interpolation = Interpolation::Step;
        } else if (prop.find('.') != std::string::npos) {
            // "Class.field" on a component of the object.
            t.property = TrackProperty::Field;
            t.component = prop.substr(0, prop.find('.'));
            t.field = prop.substr(prop.find('.') + 1);
        } else {
            return fail("track '" + target + "': unknown property '" + prop +
                        "' (position, rotation, scale, active or Class.field)");
        }
        std::string interp = jt.value("interpolation", t.interpolation == Interpolation::Step ? "step" : "linear");
        if (interp != "linear" && interp != "step") {
            return fail("track '" + target + "': interpolation is linear or step");
        }
        t.interpolation = interp == "step" ? Interpolation::Step : Interpolation::Linear;
        for (const auto& jk : jt.value("keys", json::array())) {
            if (!jk.is_array() || jk.size() != 2 || !jk[0].is_number()) {
                return fail("track '" + target + "': a key is [time, value]");
            }
            auto v = key_value(jk[1]);
            if (!v) {
                return fail("track '" + target + "': a key value is a bool, a number, [x,y(,z)] or [r,g,b,a]");
            }
            t.keys.push_back({jk[0].get<float>(), *v});
        }
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        if (!t.keys.empty()) {
            last_key = std::max(last_key, t.keys.back().time);
        }
        clip->tracks.push_back(std::move(t));
    }
    for (const auto& je : j.value("events", json::array())) {
        AnimationEvent e;
        e.time = je.value("time", 0.0f);
        split_target(je.value("target", ""), e.path, e.component);
        e.method = je.value("method", "");
        if (e.method.empty()) {
            return fail("an event needs a method");
        }
        last_key = std::max(last_key, e.time);
        clip->events.push_back(std::move(e));
    }
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    clip->length = j.value("length", last_key);
    return clip;
}

const AnimatorController::State* AnimatorController::state(const std::string& n) const {
    for (const auto& s : states) {
        if (s.name == n) {
            return &s;
        }
    }
    return nullptr;
}

std::shared_ptr<AnimatorController> AnimatorController::parse(const std::string& text, const std::string& file,
                                                              std::string& err) {
    json j;
    if (!json_file::parse(text, file, j, err)) {
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    for (const auto& js : j.value("states", json::array())) {
        State s;
        s.name = js.value("name", "");
        s.clip = js.value("clip", "");
        s.loop = js.value("loop", false);
        s.speed = js.value("speed", 1.0f);
        if (s.name.empty()) {
            err = file + ": a state needs a name";
            return nullptr;
        }
        c->states.push_back(std::move(s));
    }
    // items() does not keep a temporary alive: name the object first.
    const json parameters = j.value("parameters", json::object());
    for (const auto& [name, value] : parameters.items()) {
        c->parameters.emplace_back(name, value.is_boolean() && value.get<bool>());
    }
    for (const auto& jt : j.value("transitions", json::array())) {
        Transition t;
        t.from = jt.value("from", "*");
        t.to = jt.value("to", "");
        t.at_end = jt.value("at_end", false);
        const json when = jt.value("when", json::object());
        for (const auto& [name, value] : when.items()) {
            t.conditions.emplace_back(name, value.is_boolean() && value.get<bool>());
        }
        if (!c->state(t.to)) {
            err = file + ": transition to unknown state '" + t.to + "'";
            return nullptr;
        }
        c->transitions.push_back(std::move(t));
    }
    c->default_state = j.value("default", c->states.empty() ? std::string() : c->states.front().name);
    if (!c->default_state.empty() && !c->state(c->default_state)) {
        err = file + ": unknown default state '" + c->default_state + "'";
        return nullptr;
    }
    return c;
}

namespace {
template <class T>
std::shared_ptr<T> cached(const std::string& path, std::string& err) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<T>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    auto text = json_file::read_text(path, err);
    if (!text) {
        return nullptr;
    }
    auto parsed = T::parse(*text, path, err);
    if (parsed) {
        cache[path] = parsed;
    }
    return parsed;
}
}  // namespace

std::shared_ptr<AnimationClip> AnimationLibrary::clip(const std::string& content_dir, const std::string& name,
                                                      std::string& err) {
    auto c = cached<AnimationClip>(content_dir + "/animations/" + name + ".anim.json", err);
    if (c && c->name.empty()) {
        c->name = name;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimationLibrary::controller(const std::string& content_dir,
                                                                 const std::string& name, std::string& err) {
    auto c = cached<AnimatorController>(content_dir + "/animations/" + name + ".controller.json", err);
    if (c && c->name.empty()) {
        c->name = name;
    }
    return c;
}
