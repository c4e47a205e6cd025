// Blocks in rings (_Radius of the screen deep) and wedges (_Segments of a turn wide).
uniform float _Radius = 0.05;
uniform float _Segments = 0.05;

void main() {
    vec2 d = v_uv - 0.5;
    float r = length(d);
    float a = atan(d.y, d.x) / 6.2831853;
    float rs = max(_Radius, 0.001);
    float as = max(_Segments, 0.001);
    r = (floor(r / rs) + 0.5) * rs;
    a = (floor(a / as) + 0.5) * as * 6.2831853;
    frag_color = texture(_MainTex, 0.5 + r * vec2(cos(a), sin(a)));
}
