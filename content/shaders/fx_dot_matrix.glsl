// An LED board: _Amount dots across, each _Size of its cell, soft by _Blur.
uniform int _Amount = 40;
uniform float _Size = 0.3;
uniform float _Blur = 0.3;

void main() {
    float cells = max(float(_Amount), 1.0);
    vec2 grid = vec2(cells, cells * _ScreenSize.y / _ScreenSize.x);
    vec2 cell = floor(v_uv * grid);
    vec4 c = texture(_MainTex, (cell + 0.5) / grid);
    float r = length(fract(v_uv * grid) - 0.5);
    float dot_mask = 1.0 - smoothstep(_Size, _Size + max(_Blur * 0.5, 0.001), r);
    frag_color = vec4(c.rgb * dot_mask, c.a);
}
