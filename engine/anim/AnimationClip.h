#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// One keyed value of a track: a time and a value (bool, number or vector).
struct AnimationKey {
    float time = 0;
    Value value;
};

enum class TrackProperty { Position, Rotation, Scale, Active, Field };
enum class Interpolation { Linear, Step };

// A keyed track on one object below the animator ("" is the animator's own).
struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::Position;
    // For field tracks: the component class and its field.
    std::string component;
    std::string field;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<AnimationKey> keys;

    // The value at time t: keys held before the first and after the last.
    Value sample(float t) const;
};

// A method called by name when playback passes its time.
struct AnimationEvent {
    float time = 0;
    std::string path;
    std::string component;
    std::string method;
};

// Keyed tracks and timed events, loaded from content/animations/<name>.anim.json.
struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;

    // Parses a clip file; on failure returns null and says why (file, line, what).
    static std::shared_ptr<AnimationClip> parse(const std::string& text, const std::string& file, std::string& err);
};
template <>
struct AssetTypeName<AnimationClip> {
    static constexpr const char* value = "AnimationClip";
};

// The states, bool parameters and transitions of an animator, from
// content/animations/<name>.controller.json.
struct AnimatorController {
    // A clip of the animator's skinned model; a state of several blends them
    // by the object's speed over the ground, each clip full at its `at`.
    struct Motion {
        std::string clip;
        float at = 0;
    };
    struct State {
        std::string name;
        std::string clip;
        bool loop = false;
        float speed = 1;
        // "motion": a model clip's name, or [{"clip", "at"}...] in rising order.
        std::vector<Motion> motion;
        // Seconds the model takes to blend from the pose it had into this state's.
        float fade = 0.2f;
    };
    struct Transition {
        // "*" leaves any state.
        std::string from;
        std::string to;
        std::vector<std::pair<std::string, bool>> conditions;
        // Waits for the state's clip to reach its end first.
        bool at_end = false;
    };
    std::string name;
    std::vector<State> states;
    std::vector<std::pair<std::string, bool>> parameters;
    std::vector<Transition> transitions;
    std::string default_state;

    const State* state(const std::string& n) const;
    static std::shared_ptr<AnimatorController> parse(const std::string& text, const std::string& file,
                                                     std::string& err);
};
template <>
struct AssetTypeName<AnimatorController> {
    static constexpr const char* value = "AnimatorController";
};

// Loads and caches clips and controllers by name from a content folder.
class AnimationLibrary {
public:
    static std::shared_ptr<AnimationClip> clip(const std::string& content_dir, const std::string& name,
                                               std::string& err);
    static std::shared_ptr<AnimatorController> controller(const std::string& content_dir, const std::string& name,
                                                          std::string& err);
};
