// Rings running out from the middle: _Amount waves, _Strength deep, at _Speed.
uniform float _Strength = 0.01;
uniform int _Amount = 10;
uniform float _Speed = 10.0;

void main() {
    vec2 d = v_uv - 0.5;
    float r = length(d);
    vec2 n = r > 0.0 ? d / r : vec2(0.0);
    float wave = sin(r * float(_Amount) * 6.2831853 - _Time * _Speed);
    frag_color = texture(_MainTex, v_uv + n * wave * _Strength);
}
