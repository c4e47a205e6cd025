#pragma once
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/ReverbArea.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"

class AudioSource;
class GameObject;
struct RaycastHit;

// What a clip says to a player who cannot hear it ("[heavy footsteps]"), from
// content/sounds/captions.json. A higher priority wins a place on screen.
struct SoundCaption {
    std::string text;
    int priority = 0;
};

// A captioned sound playing and audible at the listener this frame.
struct HeardSound {
    const SoundCaption* caption = nullptr;
    bool spatial = false;
    // Towards the source in the listener's frame (+X right, +Z ahead), unit
    // length; zero for a 2D source or one at the listener.
    vec3 direction{0.0f};
    float distance = 0;
};

// OpenAL Soft: the device, the listener, the master volume and the clip cache.
// A windowed run opens the sound card; headless runs (and machines with no
// sound card, which are normal) render through the loopback device, advanced
// by the frame time, so playback lengths and is_playing are exact and the
// same on every machine. It lives with the world, so the master volume holds
// across scene changes.
class Audio : public System {
public:
    Audio(bool headless, std::string content_dir);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Whether sources play at all (false only when OpenAL itself is missing).
    bool available() const;
    // Whether playback advances with the frame time rather than the sound card.
    bool loopback() const;

    // Whether OpenAL Soft's effects are there (reverb by area, occlusion).
    // Without them sounds play dry and unmuffled.
    bool effects() const;

    // Switches OpenAL Soft's HRTF (3D sound for headphones) on or off at once;
    // nothing is done when it is already as asked. Off until asked for.
    void set_hrtf(bool on);
    // Whether the device mixes with HRTF now.
    bool hrtf() const;

    // The reverb heard now: the area preset faded in last (none outside every
    // area) and how far it has faded in, 0..1. Crossing into an area fades it
    // in over kReverbFadeSeconds while the one left fades out.
    struct ReverbMix {
        bool any = false;
        ReverbPreset preset = ReverbPreset::GENERIC;
        float level = 0;
    };
    ReverbMix reverb() const;
    static constexpr float kReverbFadeSeconds = 1.0f;

    // 0..1, the listener's gain.
    void set_master_volume(float volume);
    float master_volume() const { return master_volume_; }

    // A clip by name, from content/sounds (".ogg" or ".wav" may be left out).
    // Null, with one error line per name, when it cannot be read.
    std::shared_ptr<AudioClip> clip(const Asset<AudioClip>& asset);
    // The same without the cache or the log line: null with the reason in err.
    static std::shared_ptr<AudioClip> load_clip(const std::string& content_dir, const std::string& name,
                                                std::string& err);

    // Captions by clip name (without its file ending).
    using Captions = std::map<std::string, SoundCaption, std::less<>>;
    // Reads a captions file's text into out: one message per fault (file
    // names it), a faulty entry left out and the others kept.
    static std::vector<std::string> parse_captions(const std::string& text, const std::string& file, Captions& out);

    // The caption of a clip (by the name its asset gives), or null.
    const SoundCaption* caption(std::string_view clip) const;
    // Replaces out with the captioned sounds that play and reach the listener:
    // a volume above zero, and a spatial source no farther than its range. The
    // master volume is left out on purpose: captions serve a muted game too.
    void heard_sounds(std::vector<HeardSound>& out) const;

    // Advances loopback playback by seconds (the frame does this itself).
    // Nobody hears a loopback device, so unless it is recorded nothing is
    // mixed: each playing source's position moves on as mixing would move it,
    // and a source that reaches its end stops, so is_playing and lengths stay
    // exact at a fraction of mixing's cost.
    void advance(float seconds);
    // While set, loopback output is appended here (interleaved stereo, 44.1 kHz),
    // so tests can listen to what the player would hear.
    void record(std::vector<int16_t>* out) { recording_ = out; }

    void frame_end(World& world) override;
    // A loading scene's clips are read and decoded on a worker thread, so its
    // wake (sources that play as they activate) and its first sounds decode
    // nothing on the frame. A clip asked for before its worker is done waits
    // for it, so what plays never depends on the worker's pace.
    void scene_built(World& world, Scene& scene) override;
    bool scene_prepared(const Scene& scene) const override;
    // A new scene may bring the main camera: look for it again at once.
    void scene_awoken(World& world, Scene& scene) override;

    // Engine use, from AudioSource.
    uint32_t acquire_source();
    void release_source(uint32_t source);
    bool bind(uint32_t source, const std::shared_ptr<AudioClip>& clip, bool mono);
    // A streamed clip loops by refilling its queue, not by OpenAL's looping.
    void set_looping(uint32_t source, bool loop);
    void apply(const AudioSource& owner, uint32_t source, float volume_scale);
    void play_once(AudioSource& owner, const std::shared_ptr<AudioClip>& clip, float volume_scale);
    void stop_one_shots(const AudioSource& owner);
    // Pauses or resumes the owner's source and its one-shots.
    void set_paused(const AudioSource& owner, bool pause);
    bool one_shot_playing(const AudioSource& owner) const;
    void add_source(AudioSource& source);
    void remove_source(AudioSource& source);
    // Engine use, from ReverbArea.
    void add_area(ReverbArea& area);
    void remove_area(ReverbArea& area);

private:
    struct Impl;
    struct OneShot {
        uint32_t source = 0;
        const AudioSource* owner = nullptr;
        float volume_scale = 1;
        const SoundCaption* caption = nullptr;
    };

    // A streamed clip playing on one source: its decoder and queued buffers.
    struct Stream {
        uint32_t source = 0;
        std::shared_ptr<AudioClip> clip;
        std::unique_ptr<AudioStream> decoder;
        std::vector<uint32_t> buffers;
        bool loop = false;
        // The clip frame the first queued buffer starts at.
        size_t head_frame = 0;
        // While played unheard: the clip frame reached, the queue left as it
        // was; negative while the queue is what plays.
        double unheard_at = -1;
    };

    // Clips of a loading scene, decoding on a worker: null with the reason
    // where one was refused.
    struct Prefetched {
        std::shared_ptr<AudioClip> clip;
        std::string error;
    };
    struct Prefetch {
        const Scene* scene = nullptr;
        std::vector<std::string> names;
        std::future<std::vector<Prefetched>> clips;
    };
    // Moves a finished prefetch's clips into the cache.
    void take(Prefetch& prefetch);
    // The prefetch that is decoding `name`, or the end.
    std::vector<Prefetch>::iterator pending_prefetch(std::string_view name);

    void update_listener(World& world);
    // Picks the area the listener is in and moves the two reverb slots' fade.
    void update_reverb(float dt);
    // Counts the walls between the listener and each playing 3D source and
    // eases its muffling toward that.
    void update_occlusion(World& world, float dt);
    int walls_between(World& world, const AudioSource& source, vec3 ear);
    // The reverb sends and the occlusion filter of one OpenAL source.
    void apply_effects(const AudioSource& owner, uint32_t source);
    void end_stream(uint32_t source);
    // Decodes into the buffers the sources have played out.
    void refill_streams();
    // Moves every playing source on by frames of the device's rate, unmixed.
    void play_unheard(size_t frames);
    void play_unheard(Stream& stream, double seconds);
    // Streams played unheard decode again from where they got to, to be mixed.
    void catch_up_streams();
    bool fill(Stream& stream, uint32_t buffer);
    void load_captions();
    void add_heard(std::vector<HeardSound>& out, const AudioSource& owner, const SoundCaption* caption,
                   float volume_scale) const;

    std::unique_ptr<Impl> impl_;
    std::string content_dir_;
    float master_volume_ = 1;
    // Null for a clip that was refused: it is never read again.
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
    // Why a prefetched clip was refused, reported at its first use as a clip
    // read on the main loop would be.
    std::map<std::string, std::string, std::less<>> refusals_;
    std::vector<Prefetch> prefetches_;
    Captions captions_;
    // Clips with buffers, kept until the device closes so buffers are freed first.
    std::vector<std::shared_ptr<AudioClip>> buffered_;
    std::vector<AudioSource*> sources_;
    std::vector<ReverbArea*> areas_;
    // The two reverb slots: which preset each holds, its gain, which is fading in.
    struct ReverbSlot {
        bool loaded = false;
        ReverbPreset preset = ReverbPreset::GENERIC;
        float gain = 0;
    };
    ReverbSlot reverb_slots_[2];
    int reverb_current_ = 0;
    // The area the listener was last found in (false: none).
    bool reverb_wanted_ = false;
    // The first look after a scene wakes takes its area at once, with no fade.
    bool reverb_snap_ = true;
    // Loopback keeps mixing this long after the last sound, for its reverb tail.
    float tail_left_ = 0;
    bool hrtf_wanted_ = false;
    std::vector<RaycastHit> ray_hits_;
    std::vector<const void*> wall_seen_;
    std::vector<OneShot> one_shots_;
    Ref<GameObject> listener_;
    int listener_retry_ = 0;
    double render_accumulator_ = 0;
    std::vector<int16_t> scratch_;
    std::vector<std::unique_ptr<Stream>> streams_;
    std::vector<int16_t> stream_block_;
    std::vector<int16_t>* recording_ = nullptr;
};
