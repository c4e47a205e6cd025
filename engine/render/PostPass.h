#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

// A full-screen pass on a camera. The camera's image goes through every
// PostPass on the camera's object in component order: an active pass draws it
// through its shader into the next image, an inactive one copies it unchanged;
// the last reaches the screen. Effect components derive from this class.
//
// The shader is content/shaders/<shader>.glsl: a fragment shader without the
// #version line. The renderer puts in front of it:
//   in vec2 v_uv; out vec4 frag_color;
//   uniform sampler2D _MainTex;   // the image so far
//   uniform vec2 _ScreenSize;     // pixels
//   uniform float _Time;          // seconds of scaled game time
// and sets the named parameters below as float and int uniforms.
class PostPass : public Component {
public:
    std::string shader;

    // Whether the pass draws through its shader; false copies the image, as
    // an inactive pass does. Effects with an on/off switch answer it here.
    virtual bool applies() const { return true; }

    void set_float(std::string_view name, float value) { floats_[std::string(name)] = value; }
    void set_int(std::string_view name, int value) { ints_[std::string(name)] = value; }
    // The last value set, or fallback when the parameter was never set.
    float get_float(std::string_view name, float fallback = 0) const;
    int get_int(std::string_view name, int fallback = 0) const;
    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, int, std::less<>>& ints() const { return ints_; }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
};
BOOST_DESCRIBE_STRUCT(PostPass, (Component), (shader))
