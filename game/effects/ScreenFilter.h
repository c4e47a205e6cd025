#pragma once
#include "engine/core/Component.h"

// The player's screen filter (the "Screen filter" row of the settings): on the
// player's camera, followed by one of each screen effect, it switches on the
// one the setting names and the others of those off. It writes only when the setting changes, so
// between changes a scene may still drive the camera's effects itself.
class ScreenFilter : public Component {
public:
    // The filter in force: 0 for none, else its place among the filters (from 1).
    int Current = -1;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void apply(int filter);
};
BOOST_DESCRIBE_STRUCT(ScreenFilter, (Component), (Current))
