// Pulls the picture toward the middle like a cheap lens, blurring outward.
uniform float _Amount = 0.05;

void main() {
    vec2 d = v_uv - 0.5;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        float k = 1.0 - _Amount * float(i) / 7.0 * dot(d, d) * 4.0;
        sum += texture(_MainTex, 0.5 + d * k);
    }
    frag_color = sum / 8.0;
}
