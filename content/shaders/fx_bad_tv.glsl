// A worn television: rows pushed sideways by a slow thick wave and a fast fine one.
uniform float _ThickDistort = 3.0;
uniform float _FineDistort = 1.0;

float hash(float n) { return fract(sin(n) * 43758.5453); }

void main() {
    float y = v_uv.y;
    float thick = sin(y * 6.0 + _Time * 2.0) * sin(y * 17.0 - _Time * 1.3);
    float fine = hash(floor(y * _ScreenSize.y) + floor(_Time * 30.0)) - 0.5;
    vec2 uv = v_uv + vec2(thick * _ThickDistort * 0.01 + fine * _FineDistort * 0.01, 0.0);
    frag_color = texture(_MainTex, uv);
}
