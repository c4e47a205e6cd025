#include <gtest/gtest.h>

#include <AL/al.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "support/TempDir.h"

namespace {

// A clip of the given length made in memory: a quiet sine.
Asset<AudioClip> tone(float seconds, int rate = 22050) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "tone";
    clip->sample_rate = rate;
    clip->samples.resize(size_t(seconds * float(rate)));
    for (size_t i = 0; i < clip->samples.size(); ++i) {
        clip->samples[i] = int16_t(3000 * std::sin(float(i) * 0.05f));
    }
    return {"tone", clip};
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions options;
        options.headless = true;
        install_engine_systems(world, options);
        audio = world.system<Audio>();
        // The length checks in these tests rely on loopback, where time passes by frames and not
        // by the clock, so a missing device fails the test here.
        ASSERT_TRUE(audio->available()) << "the OpenAL loopback device is needed";
        ASSERT_TRUE(audio->loopback());
        scene = &world.create_scene("AudioFixture");
        scene->wake();
    }
    // The object is inactive while the source is filled in, so that the activation at the end
    // already sees the clip and the play_on_activate flag. Set afterwards, they would come too
    // late for a sound that starts on activation.
    AudioSource& source(const Asset<AudioClip>& clip, bool play_on_activate = false) {
        GameObject& o = scene->create_object("Speaker");
        o.set_active(false);
        auto& s = o.add_component<AudioSource>();
        s.clip = clip;
        s.play_on_activate = play_on_activate;
        o.set_active(true);
        return s;
    }
    // Sixty of these frames make one second of sound, so a clip of 0.5 s ends within frame 30.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.step(1.0f / 60);
        }
    }

    World world;
    Audio* audio = nullptr;
    Scene* scene = nullptr;
};

TEST_F(AudioTest, IsPlayingTurnsFalseWhenTheClipEndsUnderLoopback) {
    AudioSource& s = source(tone(0.5f));
    s.play();
    EXPECT_TRUE(s.is_playing());
    frames(28);  // 0.467 s
    EXPECT_TRUE(s.is_playing());
    frames(3);  // 0.517 s
    EXPECT_FALSE(s.is_playing());

    // Pitch 2 plays the same clip in half the time.
    s.pitch = 2;
    s.play();
    // At double pitch the half second lasts 0.25 s. Thirteen frames are 0.217 s, so it still
    // plays; three more make 0.267 s and it has ended.
    frames(13);
    EXPECT_TRUE(s.is_playing());
    frames(3);
    EXPECT_FALSE(s.is_playing());

    // A loop plays on until stopped.
    s.pitch = 1;
    s.loop = true;
    s.play();
    // Ninety frames are 1.5 s, three times the clip's length.
    frames(90);
    EXPECT_TRUE(s.is_playing());
    s.stop();
    EXPECT_FALSE(s.is_playing());
}

// Unheard (nothing records the loopback device) nothing is mixed: positions
// move on by the clock alone. A sound must still end on the frame mixing
// would end it on, whatever its rate, pitch, pauses and looping.
TEST_F(AudioTest, UnheardPlaybackEndsOnTheFrameMixingWould) {
    std::string err;
    auto long_tone = AudioClip::load(ERRAND_TEST_FIXTURES "/sounds/long_tone.ogg", "long_tone", err);
    ASSERT_NE(long_tone, nullptr) << err;
    struct Case {
        Asset<AudioClip> clip;
        float pitch;
        bool pause;
        // Looping until this frame, then let run out.
        int loop_frames;
    };
    const Case cases[] = {
        {tone(0.5f, 22050), 1.0f, false, 0},          {tone(0.37f, 44100), 0.73f, false, 0},
        {tone(0.3f, 48000), 1.37f, true, 0},          {tone(0.6f, 11025), 2.5f, false, 0},
        {tone(0.25f, 32000), 1.1f, false, 40},        {{"long_tone", long_tone}, 1.6f, true, 0},
        {{"long_tone", long_tone}, 3.1f, false, 500},
    };
    for (const Case& c : cases) {
        int ended[2] = {0, 0};
        for (int heard = 0; heard < 2; ++heard) {
            std::vector<int16_t> out;
            audio->record(heard ? &out : nullptr);
            AudioSource& s = source(c.clip);
            s.pitch = c.pitch;
            s.loop = c.loop_frames > 0;
            s.play();
            int f = 0;
            while (f < 60 * 20) {
                if (c.pause && f == 10) {
                    s.pause();
                }
                if (c.pause && f == 20) {
                    s.resume();
                }
                if (f == c.loop_frames) {
                    s.loop = false;
                }
                frames(1);
                ++f;
                const bool paused = c.pause && f > 10 && f <= 20;
                if (!paused && !s.is_playing()) {
                    break;
                }
            }
            ended[heard] = f;
            audio->record(nullptr);
            s.game_object().set_active(false);
        }
        EXPECT_EQ(ended[0], ended[1]) << c.clip.name << " at pitch " << c.pitch;
        EXPECT_GT(ended[0], 10) << c.clip.name;
    }
}

TEST_F(AudioTest, PlayRestartsAndPauseHoldsThePlace) {
    AudioSource& s = source(tone(0.5f));
    s.play();
    frames(20);
    s.play();  // from the start again
    // Without the restart, 40 frames or 0.667 s would have passed and the clip would be over.
    // Counted from the second play it is only at 0.333 s.
    frames(20);
    EXPECT_TRUE(s.is_playing());
    s.pause();
    EXPECT_FALSE(s.is_playing());
    // A whole second passes in the pause, longer than the clip, and none of it counts as played.
    frames(60);
    s.resume();
    EXPECT_TRUE(s.is_playing());
    // The 20 frames before the pause and these 12 make 0.533 s, just past the end. Had resume
    // started over, only 0.2 s would have played and the source would still be sounding.
    frames(12);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, ActivationPlaysAndDeactivationStops) {
    AudioSource& s = source(tone(1.0f), true);
    EXPECT_TRUE(s.is_playing());
    s.game_object().set_active(false);
    EXPECT_FALSE(s.is_playing());
    s.game_object().set_active(true);
    EXPECT_TRUE(s.is_playing());
    // The second activation starts the clip from its beginning, and 61 frames are just over its
    // one second.
    frames(61);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, PlayOnceCountsAsPlayingAndLeavesTheMainClip) {
    // The source has no clip of its own, so whatever counts as playing here comes from play_once.
    // Fourteen frames are 0.233 s, past the sound's 0.2 s.
    AudioSource& s = source({});
    Asset<AudioClip> step = tone(0.2f);
    s.play_once(step);
    EXPECT_TRUE(s.is_playing());
    frames(14);
    EXPECT_FALSE(s.is_playing());
    s.play_once(step);
    // Deactivating the object cuts off a sound started by play_once, too.
    s.game_object().set_active(false);
    EXPECT_FALSE(s.is_playing());
}

TEST_F(AudioTest, VolumeIsClampedAndMasterVolumeHoldsAcrossScenes) {
    AudioSource& s = source(tone(1.0f));
    s.set_volume(1.5f);
    EXPECT_FLOAT_EQ(s.volume, 1);
    s.set_volume(-0.5f);
    EXPECT_FLOAT_EQ(s.volume, 0);
    // Written directly (as a scene file or script does): clamped by the frame.
    s.volume = 7;
    s.play();
    frames(1);
    EXPECT_FLOAT_EQ(s.volume, 1);
    ALfloat gain = 0;
    // Reading the gain back from OpenAL shows that the clamped value reached the mixer and not
    // just the field.
    alGetSourcef(s.al_source(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1);

    audio->set_master_volume(0.3f);
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.3f);
    // The master volume is set on OpenAL's listener, which belongs to no scene, so it outlasts the
    // unloading below.
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.3f);
    world.unload_scene(*scene);
    world.create_scene("Next").wake();
    frames(1);
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.3f);
    audio->set_master_volume(4);
    EXPECT_FLOAT_EQ(audio->master_volume(), 1);
}

// A 16-bit mono WAV file of the given length.
void write_wav(const std::string& path, float seconds, int rate) {
    auto frames = uint32_t(seconds * float(rate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(36 + frames * 2);
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(uint32_t(rate));
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        u16(uint16_t(int16_t(1000 * std::sin(float(i) * 0.1f))));
    }
}

TEST_F(AudioTest, WavAndOggFilesDecodeAndBrokenOnesAreRefused) {
    std::string dir = ::testing::TempDir();
    write_wav(dir + "errand-quarter.wav", 0.25f, 8000);
    std::string err;
    std::shared_ptr<AudioClip> wav = AudioClip::load(dir + "errand-quarter.wav", "quarter", err);
    ASSERT_NE(wav, nullptr) << err;
    EXPECT_NEAR(wav->length(), 0.25f, 1e-3f);
    // It plays for its length like any clip.
    AudioSource& s = source({"quarter", wav});
    s.play();
    // Fourteen frames are 0.233 s and sixteen are 0.267 s, on either side of the clip's 0.25 s.
    frames(14);
    EXPECT_TRUE(s.is_playing());
    frames(2);
    EXPECT_FALSE(s.is_playing());

    std::ofstream(dir + "errand-broken.ogg") << "not vorbis at all";
    EXPECT_EQ(AudioClip::load(dir + "errand-broken.ogg", "broken", err), nullptr);
    EXPECT_NE(err.find("errand-broken.ogg"), std::string::npos) << err;
    // Only the first four bytes of a header are there, so the loader meets the end of the file
    // before any format or data.
    std::ofstream(dir + "errand-broken.wav") << "RIFF";
    EXPECT_EQ(AudioClip::load(dir + "errand-broken.wav", "broken", err), nullptr);
}

// The root of the mean square gives one loudness figure for a take. Squares are summed as doubles,
// since 16-bit samples squared would soon overflow an integer sum. An empty take gives 0 and
// avoids a division by zero.
double rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t v : samples) {
        sum += double(v) * double(v);
    }
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

TEST_F(AudioTest, WhatIsHeardFollowsVolumeAndMasterVolume) {
    AudioSource& s = source({"hum", nullptr});
    s.loop = true;
    s.play();
    // Each take leaves out its first two frames after a change, for the
    // mixer's short fade (unrecorded frames are not mixed, so it comes first).
    auto take = [&](int n) {
        std::vector<int16_t> out;
        audio->record(&out);
        frames(2 + n);
        audio->record(nullptr);
        out.erase(out.begin(), out.begin() + 2 * 735 * 2);
        return out;
    };
    std::vector<int16_t> full = take(30);
    s.set_volume(0.5f);
    std::vector<int16_t> half = take(30);
    audio->set_master_volume(0);
    std::vector<int16_t> muted = take(30);
    // 30 frames of 1/60 s at 44.1 kHz, two channels.
    EXPECT_EQ(full.size(), size_t(30 * 735 * 2));
    EXPECT_GT(rms(full), 500);
    EXPECT_NEAR(rms(half) / rms(full), 0.5, 0.05);
    EXPECT_LT(rms(muted), 1);
}

TEST_F(AudioTest, A3DSourceSoundsFromItsSideOfTheCamera) {
    GameObject& cam = scene->create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.transform().set_euler_angles({0, 90, 0});  // facing +X: +Z is now on the left
    AudioSource& s = source({"hum", nullptr});
    s.spatial = true;
    s.loop = true;
    s.transform().set_position({0, 0, 4});
    s.play();
    frames(2);
    std::vector<int16_t> out;
    audio->record(&out);
    frames(20);
    audio->record(nullptr);
    double left = 0;
    double right = 0;
    // The channels alternate, left first, so the loop goes in steps of two and needs a full pair
    // each time.
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        left += std::abs(double(out[i]));
        right += std::abs(double(out[i + 1]));
    }
    EXPECT_GT(left, right * 2) << "left " << left << ", right " << right;
}

TEST_F(AudioTest, ALongSoundStreamsToItsEndAndLoopsWithoutBeingDecodedWhole) {
    std::string err;
    auto clip = AudioClip::load(ERRAND_TEST_FIXTURES "/sounds/long_tone.ogg", "long_tone", err);
    ASSERT_NE(clip, nullptr) << err;
    // A streamed clip keeps no samples in memory but still knows its full length.
    EXPECT_TRUE(clip->streamed());
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_NEAR(clip->length(), 12.0f, 0.01f);
    AudioSource& s = source({"long_tone", clip});
    auto heard = [&](int n) {
        std::vector<int16_t> out;
        audio->record(&out);
        frames(n);
        audio->record(nullptr);
        return rms(out);
    };
    s.play();
    // This is 11 s into a clip of 12 s. Listening for 30 frames leads to 11.5 s, and 60 more pass
    // the end at 12.5 s.
    frames(60 * 11);
    // Well past the first queued second, the tone still sounds.
    EXPECT_TRUE(s.is_playing());
    EXPECT_GT(heard(30), 2000);
    frames(60);
    EXPECT_FALSE(s.is_playing());
    // Looping starts over at the end, for as long as it plays.
    s.loop = true;
    s.play();
    // Thirteen seconds go past the end once, so a level measured now comes from the second pass.
    frames(60 * 13);
    EXPECT_TRUE(s.is_playing());
    EXPECT_GT(heard(60), 2000);
    s.stop();
    frames(2);
    EXPECT_FALSE(s.is_playing());
}

TEST(AudioLimitsTest, SoundsThatDecodeBeyondTheLimitAreRefusedWithALogLine) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "sounds");
    // A WAV of 40 MiB of samples, beyond the 32 MiB a whole sound may take.
    write_wav(dir.file("sounds/long.wav"), float(40u << 20) / 2 / 44100, 44100);
    Audio audio(true, dir.path().string());
    LogCapture log;
    EXPECT_EQ(audio.clip({"long.wav", nullptr}), nullptr);
    EXPECT_TRUE(log.contains_substring("audio clip long.wav: " + dir.file("sounds/long.wav") +
                                       ": decodes to more than 32 MiB of samples; refused"));
    // An Ogg sound to be decoded whole stops at the limit too.
    std::string err;
    AudioLimits limits;
    // The clip's 12 s are far below this, so it is decoded whole and meets the size limit instead
    // of being streamed.
    limits.stream_seconds = 1000;
    limits.max_decoded_bytes = 100000;
    EXPECT_EQ(AudioClip::load(ERRAND_TEST_FIXTURES "/sounds/long_tone.ogg", "long", err, limits), nullptr);
    EXPECT_NE(err.find("decodes to more than 100000 bytes of samples; refused"), std::string::npos) << err;
    // Twelve seconds at 22050 samples of two bytes are 529200 bytes. The 8192 on top leave room
    // for a length slightly over 12 s, so the same file now fits.
    limits.max_decoded_bytes = 12 * 22050 * 2 + 8192;
    auto whole = AudioClip::load(ERRAND_TEST_FIXTURES "/sounds/long_tone.ogg", "long", err, limits);
    ASSERT_NE(whole, nullptr) << err;
    EXPECT_FALSE(whole->streamed());
    EXPECT_NEAR(whole->length(), 12.0f, 0.01f);
}

// A file whose codebook has no dimensions: the stock decoder converted an
// infinite float to an integer on it (undefined; the sanitizer run stops on
// it). Our copy of the decoder refuses the setup.
TEST(AudioLimitsTest, AMalformedCodebookIsRefusedWithoutUndefinedBehaviour) {
    std::string err;
    EXPECT_EQ(AudioClip::load(ERRAND_TEST_FIXTURES "/sounds/codebook-overflow.ogg", "codebook", err), nullptr);
    EXPECT_NE(err.find("not a readable Ogg Vorbis file"), std::string::npos) << err;
}

TEST_F(AudioTest, ClipsLoadFromContentAndAMissingOneLogsOnce) {
    // A clip can be asked for without its extension, and two lines down with it.
    std::shared_ptr<AudioClip> step = audio->clip({"footstep_grass_1", nullptr});
    ASSERT_NE(step, nullptr);
    EXPECT_NEAR(step->length(), 0.16f, 0.01f);
    EXPECT_NE(audio->clip({"hum.ogg", nullptr}), nullptr);

    LogCapture log;
    AudioSource& s = source({"no_such_sound", nullptr});
    // Two plays of the missing sound must give one error, so a sound played over and over does not
    // flood the log.
    s.play();
    s.play();
    EXPECT_FALSE(s.is_playing());
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
    EXPECT_EQ(audio->clip({"../secrets", nullptr}), nullptr);
}

// A loading scene's clips are decoded on a worker: at its wake they are in
// memory (their files may even be gone by then), and a missing one is
// reported at its first play, as it would be without the worker. A scene
// woken before its worker is done waits for it and plays the same.
TEST(AudioPrefetchTest, ALoadingScenesClipsAreDecodedBeforeItWakes) {
    namespace fs = std::filesystem;
    TempDir temp;
    fs::create_directories(temp.path() / "sounds");
    for (const char* name : {"footstep_grass_1", "footstep_grass_2"}) {
        fs::copy_file(std::string(ERRAND_CONTENT_DIR) + "/sounds/" + name + ".ogg",
                      temp.path() / "sounds" / (std::string(name) + ".ogg"));
    }
    World world;
    auto& audio = world.add_system(std::make_unique<Audio>(true, temp.path().string()));
    ASSERT_TRUE(audio.available());
    auto speaker = [](Scene& scene, const char* clip) -> AudioSource& {
        auto& s = scene.create_object(clip).add_component<AudioSource>();
        s.clip = {clip, nullptr};
        s.play_on_activate = true;
        return s;
    };

    LogCapture log;
    // The scene is built outside the world's list and handed over later. Moving the unique_ptr
    // leaves the scene where it is, so the references to its sources stay good.
    auto next = std::make_unique<Scene>(world, "Next", -1);
    AudioSource& step = speaker(*next, "footstep_grass_1");
    AudioSource& missing = speaker(*next, "no_such_sound");
    world.notify_scene_built(*next);
    // The wait has a limit of 1000 rounds of 2 ms, about two seconds, so a worker that never
    // finishes fails the test and does not hang it.
    for (int i = 0; i < 1000 && !world.scene_prepared(*next); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(world.scene_prepared(*next));
    // With the file gone, the sound can play at wake only if it was decoded before.
    fs::remove(temp.path() / "sounds" / "footstep_grass_1.ogg");
    // The worker has already met the missing clip by now, but nothing may be logged until it is
    // played.
    EXPECT_EQ(log.count_level(LogLevel::Error), 0u);
    world.add_scene(std::move(next)).wake();
    EXPECT_TRUE(step.is_playing());
    EXPECT_FALSE(missing.is_playing());
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains_substring("no_such_sound"));

    auto hurried = std::make_unique<Scene>(world, "Hurried", -1);
    AudioSource& other = speaker(*hurried, "footstep_grass_2");
    // No wait follows, so the scene may wake while its clip is still being decoded. The error
    // count must stay at the 1 left by the first scene.
    world.notify_scene_built(*hurried);
    world.add_scene(std::move(hurried)).wake();
    EXPECT_TRUE(other.is_playing());
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
}

// A clip the worker refused is remembered as refused: the wake and later
// plays never decode it again on the main loop (a file that only looks short
// costs a frame as long as the worker took), even once a good file stands in
// its place. Its reason is reported once, at its first play.
TEST(AudioPrefetchTest, AClipTheWorkerRefusedIsNeverDecodedAgain) {
    namespace fs = std::filesystem;
    TempDir temp;
    fs::create_directories(temp.path() / "sounds");
    const fs::path file = temp.path() / "sounds" / "lying.ogg";
    std::ofstream(file) << "not a sound";
    World world;
    auto& audio = world.add_system(std::make_unique<Audio>(true, temp.path().string()));
    ASSERT_TRUE(audio.available());
    auto next = std::make_unique<Scene>(world, "Next", -1);
    auto& source = next->create_object("Speaker").add_component<AudioSource>();
    source.clip = {"lying", nullptr};
    source.play_on_activate = true;
    world.notify_scene_built(*next);
    for (int i = 0; i < 1000 && !world.scene_prepared(*next); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(world.scene_prepared(*next));
    world.step(1.0f / 60.0f);  // the frame's end takes the worker's result
    fs::copy_file(std::string(ERRAND_CONTENT_DIR) + "/sounds/footstep_grass_1.ogg", file,
                  fs::copy_options::overwrite_existing);

    LogCapture log;
    world.add_scene(std::move(next)).wake();
    EXPECT_FALSE(source.is_playing());
    source.play();
    EXPECT_FALSE(source.is_playing());
    EXPECT_EQ(log.count_level(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains_substring("audio clip lying: ")) << "the worker's reason";
    EXPECT_TRUE(log.contains_substring("not a readable Ogg Vorbis file"));
}

TEST(AudioCaptionsTest, ABrokenEntryIsReportedAndTheOthersStillCaption) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / "errand-captions";
    fs::create_directories(dir / "sounds");
    // Two entries are good, one as plain text and one as an object with a priority. The other
    // three each break one rule: a priority that is a word, an object without text, and a number.
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the audio system reads it.
    std::ofstream(dir / "sounds" / "captions.json") << R"({
        "creak": "[a creak]",
        "boom": {"text": "[a boom]", "priority": 4},
        "bad_priority": {"text": "[never]", "priority": "high"},
        "no_text": {"priority": 1},
        "number": 7
    })";
    LogCapture log;
    Audio audio(true, dir.string());
    EXPECT_EQ(log.count_level(LogLevel::Error), 3u);
    EXPECT_TRUE(log.contains_substring("bad_priority"));
    // The lookup works with the file extension and without it.
    ASSERT_NE(audio.caption("creak.ogg"), nullptr);
    EXPECT_EQ(audio.caption("creak")->text, "[a creak]");
    ASSERT_NE(audio.caption("boom"), nullptr);
    EXPECT_EQ(audio.caption("boom")->priority, 4);
    EXPECT_EQ(audio.caption("bad_priority"), nullptr);

    std::ofstream(dir / "sounds" / "captions.json") << "{ broken";
    LogCapture syntax;
    Audio unreadable(true, dir.string());
    // Broken JSON gives a single error for the file, with its line, since no entry can be read
    // from it.
    EXPECT_EQ(syntax.count_level(LogLevel::Error), 1u);
    EXPECT_TRUE(syntax.contains_substring("captions.json:1:"));
}

}  // namespace
