// A photo look by _Style: 0 warm, 1 cold, 2 faded, 3 sepia; _Strength mixes it in.
uniform float _Strength = 0.5;
uniform int _Style = 0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec3 rgb = c.rgb;
    vec3 look;
    if (_Style == 1) {
        look = rgb * vec3(0.85, 0.95, 1.2);
    } else if (_Style == 2) {
        look = mix(vec3(0.25, 0.22, 0.2), rgb, 0.7);
    } else if (_Style == 3) {
        float l = dot(rgb, vec3(0.299, 0.587, 0.114));
        look = vec3(l) * vec3(1.07, 0.74, 0.43);
    } else {
        look = rgb * vec3(1.2, 1.0, 0.8);
    }
    frag_color = vec4(clamp(mix(rgb, look, _Strength), 0.0, 1.0), c.a);
}
