// Blocks of _Horizontal x _Vertical pixels, each one colour.
uniform int _Horizontal = 20;
uniform int _Vertical = 20;

void main() {
    vec2 block = max(vec2(_Horizontal, _Vertical), 1.0) / _ScreenSize;
    vec2 uv = (floor(v_uv / block) + 0.5) * block;
    frag_color = texture(_MainTex, uv);
}
