#version 330 core
in vec3 a_position;
in vec2 a_uv;
in vec4 a_color;

// Pixels, origin top-left.
uniform vec2 u_screen;

out vec2 v_uv;
out vec4 v_color;

void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = vec4(a_position.x / u_screen.x * 2.0 - 1.0, 1.0 - a_position.y / u_screen.y * 2.0, 0.0, 1.0);
}
