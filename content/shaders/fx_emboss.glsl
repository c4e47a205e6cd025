// Relief: the difference of two diagonal neighbours on mid grey.
void main() {
    vec2 px = 1.0 / _ScreenSize;
    vec3 a = texture(_MainTex, v_uv - px).rgb;
    vec3 b = texture(_MainTex, v_uv + px).rgb;
    float e = dot(b - a, vec3(0.333)) * 2.0 + 0.5;
    frag_color = vec4(vec3(e), 1.0);
}
