#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/capture/CameraCapture.h"

namespace {

// A camera frame is converted on the main loop as it arrives: what that costs
// at the monitor's size and at the component's default request.
void BM_YuyvToRgba(benchmark::State& state) {
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::vector<uint8_t> yuyv(size_t(width) * height * 2);
    for (size_t i = 0; i < yuyv.size(); ++i) {
        yuyv[i] = uint8_t(i * 31);
    }
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (auto _ : state) {
        yuyv_to_rgba(yuyv, width, height, width * 2, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_YuyvToRgba)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
