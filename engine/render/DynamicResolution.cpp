/*
 * Steps the image scale down or up by the median cost of recent frames. Each update ages the bars,
 * skips the frames just after a change, fills a ring of costs and, once that is full, decides anew
 * every frame.
 */
#include "engine/render/DynamicResolution.h"

#include <algorithm>
#include <cmath>

void DynamicResolution::reset() {
    *this = DynamicResolution{};
}

void DynamicResolution::change(int step) {
    step_ = step;
    since_change_ = 0;
    raised_from_ = -1;
}

float DynamicResolution::update(float frame_ms) {
    if (!std::isfinite(frame_ms)) {
        return scale();
    }
    const float ms = std::max(frame_ms, 0.0f);
    for (int& bar : barred_) {
        bar = std::max(bar - 1, 0);
    }
    ++since_change_;
    const int counted = since_change_ - kSkipFrames;
    if (counted <= 0) {
        return scale();
    }
    // With 2 frames skipped, the third after a change fills slot 0 and the eleventh makes the
    // first decision.
    recent_[size_t((counted - 1) % kSettleFrames)] = ms;
    if (counted > kMistakeFrames) {
        raised_from_ = -1;
    }
    if (counted < kSettleFrames) {
        return scale();
    }
    std::array<float, kSettleFrames> sorted = recent_;
    std::nth_element(sorted.begin(), sorted.begin() + kSettleFrames / 2, sorted.end());
    median_ms_ = sorted[kSettleFrames / 2];
    const int last = int(kSteps.size()) - 1;
    if (median_ms_ > kDropShare * kBudgetMs && step_ < last) {
        if (raised_from_ == step_ + 1) {
            // The raise did not fit after all: stay off this step for a while.
            int& bar_length = next_bar_[size_t(step_)];
            // Repeated mistakes bar the step for 300, 600, 1200, 2400, then 4800 frames.
            bar_length = bar_length == 0 ? kFirstBar : std::min(bar_length * 2, kLongestBar);
            barred_[size_t(step_)] = bar_length;
        }
        change(step_ + 1);
    } else if (step_ > 0 && barred_[size_t(step_ - 1)] == 0) {
        // From 0.875 to 1 the estimate grows by 1.306, so the median must be below about 11.1 ms
        // to pass 14.5.
        const float growth = kSteps[size_t(step_ - 1)] / kSteps[size_t(step_)];
        if (median_ms_ * growth * growth < kRaiseShare * kBudgetMs) {
            const int from = step_;
            change(step_ - 1);
            // Set after change, which clears it.
            raised_from_ = from;
        }
    }
    return scale();
}
