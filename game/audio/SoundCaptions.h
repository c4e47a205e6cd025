#pragma once
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

// The caption area: what the sounds around the player say, for players who
// cannot hear them. While the "Captions" setting is on, each captioned sound
// that plays and reaches the player shows as one line, marked with the side it
// comes from, and fades out after it ends. The highest priority and nearest
// come first; a text already shown is not shown twice.
class SoundCaptions : public Component {
public:
    // The lines, top to bottom; as many captions show as there are lines.
    std::vector<Ref<Text>> CaptionLines;
    // Seconds a caption takes to fade once its sound has ended.
    float fadeTime = 0.6f;

protected:
    void on_frame() override;

private:
    enum class Side { Ahead, Left, Right, Behind };
    struct Line {
        const SoundCaption* caption = nullptr;
        Side side = Side::Ahead;
        float distance = 0;
        float alpha = 0;
        bool heard = false;
    };

    void take(const HeardSound& sound);
    void show(size_t slot, const Line* line);

    std::vector<HeardSound> heard_;
    std::vector<Line> lines_;
    std::string scratch_;
};
BOOST_DESCRIBE_STRUCT(SoundCaptions, (Component), (CaptionLines, fadeTime))
