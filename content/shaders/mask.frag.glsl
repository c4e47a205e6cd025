#version 330 core
// The outline mask: the outline colour, with its width in pixels in alpha.
uniform vec4 u_color;
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
out vec4 frag_color;

void main() {
    frag_color = u_color;
}
