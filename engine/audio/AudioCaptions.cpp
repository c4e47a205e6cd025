/*
 * Turns a captions file into a lookup by clip name, and the sounds now playing into the captions a
 * listener would get. load_captions hands the file's text to parse_captions, which fills the map;
 * heard_sounds later walks sources and one-shots and passes the playing ones to add_heard, which
 * drops the silent and the distant. Names go through caption_key both when stored and when looked
 * up, so a clip matches with or without its ending. What is handed out points into the map, so its
 * entries must outlive the results.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/scene/JsonFile.h"

#include <nlohmann/json.hpp>

// The captions of the clips and the sounds the player hears now, for the
// captions panel.

using audio_al::source_playing;

namespace {

// A clip's name as the captions file keys it: without its file ending.
std::string_view caption_key(std::string_view clip) {
    // Only one ending comes off: "steps.ogg" gives "steps", but "steps.ogg.wav" gives "steps.ogg".
    // A name that is nothing but ".ogg" stays whole, so the key is not cut to nothing.
    for (std::string_view ending : {".ogg", ".wav"}) {
        if (clip.size() > ending.size() && clip.substr(clip.size() - ending.size()) == ending) {
            return clip.substr(0, clip.size() - ending.size());
        }
    }
    return clip;
}

}  // namespace

void Audio::load_captions() {
    const std::string path = content_dir_ + "/sounds/captions.json";
    std::error_code ec;
    // A game without captions is normal, so a missing file logs nothing. The error_code overload
    // keeps a failed lookup from throwing.
    if (!std::filesystem::exists(path, ec)) {
        return;
    }
    std::string err;
    std::optional<std::string> text = json_file::read_text(path, err);
    if (!text) {
        Log::error("audio: captions: " + err);
        return;
    }
    for (const std::string& e : parse_captions(*text, path, captions_)) {
        Log::error(e);
    }
}

std::vector<std::string> Audio::parse_captions(const std::string& text, const std::string& file, Captions& out) {
    nlohmann::json doc;
    std::string err;
    if (!json_file::parse(text, file, doc, err)) {
        return {"audio: captions: " + err};
    }
    if (!doc.is_object()) {
        return {"audio: " + file + ": expected an object of clip names, found " + json_file::kind_of(doc)};
    }
    // One bad entry is reported and skipped; the others still caption their sounds.
    std::vector<std::string> errors;
    for (const auto& [clip, entry] : doc.items()) {
        SoundCaption caption;
        long long priority = 0;
        if (entry.is_string()) {
            caption.text = entry.get<std::string>();
        } else if (entry.is_object() && entry.contains("text") && entry["text"].is_string() &&
                   (!entry.contains("priority") || json_file::to_int(entry["priority"], priority))) {
            caption.text = entry["text"].get<std::string>();
            // Clamped while still a long long, so the cast to int cannot overflow: 5000 becomes
            // 1000.
            caption.priority = int(std::clamp(priority, -1000LL, 1000LL));
        } else {
            errors.push_back("audio: " + file + ": " + clip +
                             ": expected a text, or an object with a string \"text\" and a whole \"priority\"");
            continue;
        }
        // An empty text drops the entry without an error. emplace keeps the first entry for a key,
        // so of "step.ogg" and "step.wav" in one file only one survives, both being "step".
        if (!caption.text.empty()) {
            out.emplace(std::string(caption_key(clip)), std::move(caption));
        }
    }
    return errors;
}

const SoundCaption* Audio::caption(std::string_view clip) const {
    auto it = captions_.find(caption_key(clip));
    return it == captions_.end() ? nullptr : &it->second;
}

void Audio::add_heard(std::vector<HeardSound>& out, const AudioSource& owner, const SoundCaption* caption,
                      float volume_scale) const {
    // A NaN or infinite volume counts as silence; NaN would otherwise pass the comparison below,
    // which is false for it.
    float volume = std::isfinite(owner.volume) ? owner.volume : 0.0f;
    if (!caption || volume * volume_scale <= 0.001f) {
        return;
    }
    HeardSound heard;
    heard.caption = caption;
    heard.spatial = owner.spatial;
    if (owner.spatial) {
        // Until a camera is found the listener is where OpenAL starts it: at
        // the origin, looking ahead.
        const GameObject* ear = listener_.get();
        vec3 offset = owner.transform().position() - (ear ? ear->transform().position() : vec3(0.0f));
        heard.distance = glm::length(offset);
        // The larger of the two distances is the range, so a minimum of 5 with a maximum of 3
        // still reaches 5. A source exactly at the range is heard.
        if (heard.distance > std::max(owner.min_distance, owner.max_distance)) {
            return;
        }
        // Closer than this the division has no usable direction, so it stays zero.
        if (heard.distance > 1e-4f) {
            vec3 d = offset / heard.distance;
            heard.direction = ear ? ear->transform().inverse_transform_direction(d) : d;
        }
    }
    out.push_back(heard);
}

void Audio::heard_sounds(std::vector<HeardSound>& out) const {
    out.clear();
    if (!available() || captions_.empty()) {
        return;
    }
    for (const AudioSource* s : sources_) {
        // A source's caption is looked up at each call, while a one-shot carries the one stored
        // with it. A one-shot with no owner is skipped, since volume and position come from the
        // owner.
        if (source_playing(s->al_source())) {
            add_heard(out, *s, caption(s->clip.name), 1.0f);
        }
    }
    for (const OneShot& o : one_shots_) {
        if (o.owner && source_playing(o.source)) {
            add_heard(out, *o.owner, o.caption, o.volume_scale);
        }
    }
}
