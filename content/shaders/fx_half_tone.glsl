// Newsprint: black dots on a rotated grid, larger where the picture is darker.
uniform float _Scale = 0.8;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float s = 0.7071;
    vec2 p = mat2(s, -s, s, s) * (v_uv * _ScreenSize) / max(_Scale * 10.0, 1.0);
    float d = length(fract(p) - 0.5);
    float r = sqrt(1.0 - l) * 0.6;
    float ink = 1.0 - smoothstep(r - 0.05, r + 0.05, d);
    frag_color = vec4(vec3(1.0 - ink), c.a);
}
