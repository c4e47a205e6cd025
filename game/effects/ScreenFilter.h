#pragma once
#include <vector>

#include "engine/core/Component.h"

// The player's screen filter (the "Screen filter" row of the settings): on the
// player's camera, it shows the camera's picture through the screen effect the
// setting names. It adds that effect to the camera the first time it is picked
// (after every effect the scene put there, so the scene's own references and
// moments keep theirs) and switches it off again when another is picked.
class ScreenFilter : public Component {
public:
    // The filter in force: 0 for none, else its place among the filters (from 1).
    int Current = -1;

protected:
    void on_start() override;
    void on_frame() override;

private:
    void apply(int filter);

    // The effects this filter added, one per kind picked so far.
    std::vector<Ref<Component>> added_;
};
BOOST_DESCRIBE_STRUCT(ScreenFilter, (Component), (Current))
