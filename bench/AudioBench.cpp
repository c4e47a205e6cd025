#include <benchmark/benchmark.h>

#include "engine/audio/Audio.h"
#include "support/SceneFrame.h"

namespace {

// The sound's share of a headless frame of a shipped scene: the audio
// system's end of frame alone (the sources' state handed over, the reverb
// areas and the walls between the listener and each sound, and the loopback
// mixing of one 60 Hz frame), with the scene settled as it plays. The main
// basement runs past the creature's arrival, so its steps and breath sound.
void BM_SceneAudioFrame(benchmark::State& state, const char* scene, int settle_frames) {
    World world;
    if (!scene_frame::load(state, world, scene)) {
        return;
    }
    world.random().seed(1);
    scene_frame::step(world, settle_frames);
    Audio* audio = world.system<Audio>();
    for (auto _ : state) {
        audio->frame_end(world);
    }
    // Seconds per frame times 6000: the share of the 16.7 ms budget.
    state.counters["budget_%"] =
        benchmark::Counter(1.0 / 6000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_SceneAudioFrame, Store, "BlankScene2", 120)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneAudioFrame, Basement, "Basement", 540)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SceneAudioFrame, Basetest, "BASETEST", 600)->Unit(benchmark::kMicrosecond);

}  // namespace
