// Bright parts above _CutOff glow into their surroundings over _Size pixels.
uniform float _Strength = 0.6;
uniform float _Size = 4.0;
uniform float _CutOff = 0.3;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec2 px = _Size / _ScreenSize;
    vec3 glow = vec3(0.0);
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            vec3 s = texture(_MainTex, v_uv + vec2(x, y) * px).rgb;
            glow += max(s - vec3(_CutOff), 0.0);
        }
    }
    frag_color = vec4(c.rgb + glow / 25.0 * _Strength, c.a);
}
