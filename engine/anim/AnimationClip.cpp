/*
 * Turns the JSON text of animation clips and animator controllers into checked data ready to play,
 * and samples keyed tracks at a given time. A request first has its name checked and is looked up
 * in a cache; on a miss the file is read and parsed. Parsing reads optional fields through one
 * small reader and stops at the first mistake, with a message naming the file and the entry. It
 * also sorts each track's keys by time, which the binary search in sampling depends on. The loaded
 * objects are shared by everyone who asks for the same path.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/scene/Content.h"
#include "engine/scene/JsonFile.h"

using nlohmann::json;

namespace {

// The shape of the JSON picks the type: true stays a bool, 3 becomes the double 3.0, [1, 2] a
// vec2, and three or four numbers a vec3 or vec4. A string, an object or an array of another
// length gives nullopt, which parse_track() turns into an error naming the key.
std::optional<Value> key_value(const json& j) {
    float f[4];
    if (j.is_boolean()) {
        return Value(j.get<bool>());
    }
    if (j.is_number()) {
        return json_file::to_float(j, f[0]) ? std::optional<Value>(Value(double(f[0]))) : std::nullopt;
    }
    // The upper limit also keeps the loop below within the four floats of f.
    if (!j.is_array() || j.size() < 2 || j.size() > 4) {
        return std::nullopt;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!json_file::to_float(j[i], f[i])) {
            return std::nullopt;
        }
    }
    if (j.size() == 2) {
        return Value(vec2(f[0], f[1]));
    }
    if (j.size() == 3) {
        return Value(vec3(f[0], f[1], f[2]));
    }
    // Four numbers: a colour with its alpha (fades of texts and panels).
    return Value(vec4(f[0], f[1], f[2], f[3]));
}

// "Door#Lock" gives the path "Door" and the component "Lock". Without a '#' the whole string is
// the path and the component is empty, since substr(0, npos) takes everything.
void split_target(const std::string& s, std::string& path, std::string& component) {
    size_t hash = s.find('#');
    path = s.substr(0, hash);
    component = hash == std::string::npos ? "" : s.substr(hash + 1);
}

// Entry i of a list of objects ("track 3"): null, with err set, for anything else.
const json* object_at(const json& list, size_t i, const std::string& file, const char* what, std::string& where,
                      std::string& err) {
    where = file + ": " + what + " " + std::to_string(i);
    // The place is written to where before this check, so the caller can go on using it in
    // messages about the entry's fields.
    if (!list[i].is_object()) {
        err = where + " must be an object, not " + json_file::kind_of(list[i]);
        return nullptr;
    }
    return &list[i];
}

// Reads the optional fields of one JSON object, each checked for its type; the
// first wrong one leaves its message in err ("WHERE: 'FIELD' must be ...").
class FieldReader {
public:
    // The object and err are held by reference and must outlive the reader, while where is copied
    // and may be a temporary. Callers check that the JSON is an object first, because find() sees
    // no fields in any other kind.
    FieldReader(const json& object, std::string where, std::string& err)
        : j_(object), where_(std::move(where)), err_(err) {}

    // A missing field returns true and leaves out untouched, so whatever the caller put there is
    // the default. False means a wrong type, with err set. boolean() and number() keep the same
    // rule.
    bool string(const char* key, std::string& out) {
        const json* v = find(key);
        if (v && !v->is_string()) {
            return wrong(key, "a string", *v);
        }
        if (v) {
            out = v->get<std::string>();
        }
        return true;
    }
    bool boolean(const char* key, bool& out) {
        const json* v = find(key);
        if (v && !v->is_boolean()) {
            return wrong(key, "true or false", *v);
        }
        if (v) {
            out = v->get<bool>();
        }
        return true;
    }
    // A value below min gets the same kind of message as a wrong type. Just a min of 0 has its own
    // wording; another bound would be reported as plain "a number".
    bool number(const char* key, float& out, float min = -std::numeric_limits<float>::max()) {
        const json* v = find(key);
        float f = 0;
        if (v && (!json_file::to_float(*v, f) || f < min)) {
            return wrong(key, min == 0 ? "a number, 0 or more" : "a number", *v);
        }
        if (v) {
            out = f;
        }
        return true;
    }
    // An array, or an object of bools for "parameters" and "when".
    const json* array(const char* key) {
        const json* v = find(key);
        if (v && !v->is_array()) {
            wrong(key, "an array", *v);
            return nullptr;
        }
        // A missing field gives a shared empty array, so callers can loop over the result without
        // a special case, and null is left to mean a wrong type.
        return v ? v : &empty_array();
    }
    const json* flags(const char* key) {
        const json* v = find(key);
        if (v && !v->is_object()) {
            wrong(key, "an object of true/false values", *v);
            return nullptr;
        }
        if (v) {
            // Checking each value here is what lets the controller parser call get<bool>() on
            // them, which throws for any other JSON type.
            for (const auto& [name, flag] : v->items()) {
                if (!flag.is_boolean()) {
                    err_ = where_ + ": '" + key + "' value '" + name + "' must be true or false, not " +
                           json_file::kind_of(flag);
                    return nullptr;
                }
            }
        }
        return v ? v : &empty_object();
    }

private:
    const json* find(const char* key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    bool wrong(const char* key, const char* expected, const json& v) {
        err_ = where_ + ": '" + key + "' must be " + expected + ", not " + json_file::kind_of(v);
        return false;
    }
    // The static lives on after the reader is gone, so the pointer that array() hands out stays
    // valid.
    static const json& empty_array() {
        static const json a = json::array();
        return a;
    }
    static const json& empty_object() {
        static const json o = json::object();
        return o;
    }

    const json& j_;
    std::string where_;
    std::string& err_;
};

}  // namespace

// Needs the keys sorted by time, as AnimationClip::parse() leaves them. A track without keys gives
// a default Value.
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
    // This finds the first key later than t. The two tests above have dealt with both ends, so
    // next is neither begin() nor end() and the key before it exists. With keys at 0, 1 and 3 and
    // t = 1, b is the key at 3 and a the one at 1.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const AnimationKey& k) { return time < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    // The time test also keeps a zero span out of the division below.
    if (interpolation == Interpolation::Step || b.time <= a.time) {
        return a.value;
    }
    // With a at 1, b at 3 and t = 1.5, u is 0.25, so a number going from 10 to 20 comes out as
    // 12.5.
    float u = (t - a.time) / (b.time - a.time);
    // Two keys are mixed when both hold the same type; a vec3 followed by a number falls through
    // to the hold at the end. Rotations are mixed as plain numbers too: halfway from 350 to 10 is
    // 180, not 0.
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

namespace {

// One track of a clip, its keys as written (sorted by the caller); empty
// with err set when the track is malformed.
std::optional<AnimationTrack> parse_track(const json& tracks, size_t ti, const std::string& file, std::string& err) {
    auto fail = [&](const std::string& what) {
        err = file + ": " + what;
        return std::nullopt;
    };
    std::string where;
    const json* p_jt = object_at(tracks, ti, file, "track", where, err);
    if (!p_jt) {
        return std::nullopt;
    }
    const json& jt = *p_jt;
    AnimationTrack t;
    // Fields left out keep their starting values: without "property" the track moves the position,
    // and without "path" it acts on the animator's own object.
    std::string prop = "position";
    FieldReader track(jt, where, err);
    if (!track.string("path", t.path) || !track.string("property", prop)) {
        return std::nullopt;
    }
    where = file + ": track '" + t.path + "'";
    if (prop == "position") {
        t.property = TrackProperty::Position;
    } else if (prop == "rotation") {
        t.property = TrackProperty::Rotation;
    } else if (prop == "scale") {
        t.property = TrackProperty::Scale;
    } else if (prop == "active") {
        t.property = TrackProperty::Active;
        // This is a default, not a rule: interp below starts from it, and an "interpolation" field
        // in the file replaces it.
        t.interpolation = Interpolation::Step;
    } else if (size_t dot = prop.find('.'); dot != std::string::npos && dot > 0 && dot + 1 < prop.size()) {
        // "Class.field" on a component of the object.
        t.property = TrackProperty::Field;
        // The split is at the first dot, so "A.b.c" gives the component "A" and the field "b.c".
        // The condition above refuses a name with nothing before or after that dot.
        t.component = prop.substr(0, dot);
        t.field = prop.substr(dot + 1);
    } else {
        return fail("track '" + t.path + "': unknown property '" + prop +
                    "' (position, rotation, scale, active or Class.field)");
    }
    std::string interp = t.interpolation == Interpolation::Step ? "step" : "linear";
    // A second reader, because the path is known by now and its messages can name the track by
    // path instead of by index.
    FieldReader named(jt, where, err);
    if (!named.string("interpolation", interp)) {
        return std::nullopt;
    }
    if (interp != "linear" && interp != "step") {
        return fail("track '" + t.path + "': interpolation is linear or step, not '" + interp + "'");
    }
    t.interpolation = interp == "step" ? Interpolation::Step : Interpolation::Linear;
    const json* keys = named.array("keys");
    if (!keys) {
        return std::nullopt;
    }
    for (size_t ki = 0; ki < keys->size(); ++ki) {
        const json& jk = (*keys)[ki];
        float time = 0;
        if (!jk.is_array() || jk.size() != 2 || !json_file::to_float(jk[0], time)) {
            return fail("track '" + t.path + "' key " + std::to_string(ki) + ": a key is [time, value]");
        }
        auto v = key_value(jk[1]);
        if (!v) {
            return fail("track '" + t.path + "' key " + std::to_string(ki) +
                        ": a key value is a bool, a number, [x,y(,z)] or [r,g,b,a]");
        }
        // The transform takes three numbers and the switch a bool or a
        // number: any other key would be skipped at play without a word.
        const bool transform = t.property == TrackProperty::Position || t.property == TrackProperty::Rotation ||
                               t.property == TrackProperty::Scale;
        if (transform && !std::holds_alternative<vec3>(v->data)) {
            return fail("track '" + t.path + "' key " + std::to_string(ki) + ": a " + prop +
                        " key is [time, [x, y, z]], not [time, " + jk[1].dump() + "]");
        }
        if (t.property == TrackProperty::Active && !v->number()) {
            return fail("track '" + t.path + "' key " + std::to_string(ki) +
                        ": an active key is [time, true or false], not [time, " + jk[1].dump() + "]");
        }
        t.keys.push_back({time, *v});
    }
    return t;
}

}  // namespace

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
        return fail("a clip is an object, not " + json_file::kind_of(j));
    }
    FieldReader top(j, file, err);
    const json* tracks = top.array("tracks");
    // Later reads are skipped once one has failed, so err keeps the message of the first mistake.
    const json* events = tracks ? top.array("events") : nullptr;
    if (!tracks || !events || !top.boolean("loop", clip->loop)) {
        return nullptr;
    }
    // The latest time of any key or event. Starting at 0 keeps the length from going negative when
    // the keys all lie before 0.
    float last_key = 0;
    for (size_t ti = 0; ti < tracks->size(); ++ti) {
        std::optional<AnimationTrack> parsed = parse_track(*tracks, ti, file, err);
        if (!parsed) {
            return nullptr;
        }
        AnimationTrack& t = *parsed;
        // Stable, so keys sharing a time stay in written order, which is how a track jumps: with
        // keys at 0, 1, 1 and 2, the value runs toward the first key at 1 and takes the second
        // from t = 1 on.
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
        if (!t.keys.empty()) {
            last_key = std::max(last_key, t.keys.back().time);
        }
        clip->tracks.push_back(std::move(t));
    }
    for (size_t ei = 0; ei < events->size(); ++ei) {
        std::string where;
        const json* p_je = object_at(*events, ei, file, "event", where, err);
        if (!p_je) {
            return nullptr;
        }
        const json& je = *p_je;
        AnimationEvent e;
        std::string target;
        FieldReader event(je, where, err);
        if (!event.number("time", e.time, 0) || !event.string("target", target) || !event.string("method", e.method)) {
            return nullptr;
        }
        split_target(target, e.path, e.component);
        if (e.method.empty()) {
            return fail("event " + std::to_string(ei) + " needs a method");
        }
        last_key = std::max(last_key, e.time);
        clip->events.push_back(std::move(e));
    }
    // Playback walks this list in order, and the stable sort keeps events that share a time in the
    // order they were written.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // With the last key at 2 and an event at 2.5 the length is 2.5. A "length" of 3 in the file
    // replaces that, and the last pose holds for the remaining half second.
    clip->length = last_key;
    if (!top.number("length", clip->length, 0)) {
        return nullptr;
    }
    return clip;
}

// The first of two states with the same name wins. The result points into states, so it holds
// while the controller lives and that vector is not changed.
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
    if (!j.is_object()) {
        err = file + ": a controller is an object, not " + json_file::kind_of(j);
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    FieldReader top(j, file, err);
    const json* states = top.array("states");
    const json* parameters = states ? top.flags("parameters") : nullptr;
    const json* transitions = parameters ? top.array("transitions") : nullptr;
    if (!transitions) {
        return nullptr;
    }
    // States are read first because the transitions and the default state below are checked
    // against them.
    for (size_t si = 0; si < states->size(); ++si) {
        std::string where;
        const json* p_js = object_at(*states, si, file, "state", where, err);
        if (!p_js) {
            return nullptr;
        }
        const json& js = *p_js;
        State s;
        FieldReader state(js, where, err);
        if (!state.string("name", s.name) || !state.string("clip", s.clip) || !state.boolean("loop", s.loop) ||
            !state.number("speed", s.speed)) {
            return nullptr;
        }
        if (s.name.empty()) {
            err = where + " needs a name";
            return nullptr;
        }
        c->states.push_back(std::move(s));
    }
    for (const auto& [name, value] : parameters->items()) {
        c->parameters.emplace_back(name, value.get<bool>());
    }
    for (size_t ti = 0; ti < transitions->size(); ++ti) {
        std::string where;
        const json* p_jt = object_at(*transitions, ti, file, "transition", where, err);
        if (!p_jt) {
            return nullptr;
        }
        const json& jt = *p_jt;
        Transition t;
        // A transition that leaves out "from" applies to any state.
        t.from = "*";
        FieldReader transition(jt, where, err);
        const json* when = nullptr;
        // flags() is called last, inside the condition, so it runs once the other fields have
        // passed. Without a "when" there are no conditions, and the transition depends on its
        // state and at_end alone.
        if (!transition.string("from", t.from) || !transition.string("to", t.to) ||
            !transition.boolean("at_end", t.at_end) || !(when = transition.flags("when"))) {
            return nullptr;
        }
        for (const auto& [name, value] : when->items()) {
            t.conditions.emplace_back(name, value.get<bool>());
        }
        // Checked at load, so a misspelt target is reported with its file instead of first showing
        // when the transition is taken.
        if (!c->state(t.to)) {
            err = file + ": transition to unknown state '" + t.to + "'";
            return nullptr;
        }
        c->transitions.push_back(std::move(t));
    }
    // The first state is the default unless the file names another. A controller without states
    // keeps an empty name, which the check below lets through.
    c->default_state = c->states.empty() ? std::string() : c->states.front().name;
    if (!top.string("default", c->default_state)) {
        return nullptr;
    }
    if (!c->default_state.empty() && !c->state(c->default_state)) {
        err = file + ": unknown default state '" + c->default_state + "'";
        return nullptr;
    }
    return c;
}

namespace {
// Each T has its own mutex and map, so clips and controllers are cached apart. The lock is held
// through reading and parsing: two threads asking for the same new path parse it once, at the
// price of the second one waiting.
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
        // A failure is not stored, so the file is tried again at the next request. A success stays
        // for the rest of the run, and later changes to the file are not picked up.
        cache[path] = parsed;
    }
    return parsed;
}
}  // namespace

std::shared_ptr<AnimationClip> AnimationLibrary::clip(const std::string& content_dir, const std::string& name,
                                                      std::string& err) {
    // The name is tested before it becomes part of a path, so a refused name causes no file access
    // here.
    if (!is_content_name(name)) {
        err = "clip '" + name + "' is not a name inside content/animations";
        return nullptr;
    }
    auto c = cached<AnimationClip>(content_dir + "/animations/" + name + ".anim.json", err);
    // parse() leaves the name empty, so it is filled in here for use in messages. This is the
    // cached object itself, so later callers find the name already set.
    if (c && c->name.empty()) {
        c->name = name;
    }
    return c;
}

std::shared_ptr<AnimatorController> AnimationLibrary::controller(const std::string& content_dir,
                                                                 const std::string& name, std::string& err) {
    if (!is_content_name(name)) {
        err = "controller '" + name + "' is not a name inside content/animations";
        return nullptr;
    }
    auto c = cached<AnimatorController>(content_dir + "/animations/" + name + ".controller.json", err);
    if (c && c->name.empty()) {
        c->name = name;
    }
    return c;
}
