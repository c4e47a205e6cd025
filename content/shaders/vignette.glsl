// Darkens toward the corners; _Amount 0 leaves the image as it is.
uniform float _Amount = 1.0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec2 d = v_uv - 0.5;
    float fade = clamp(1.0 - dot(d, d) * 1.6 * _Amount, 0.0, 1.0);
    frag_color = vec4(c.rgb * fade, c.a);
}
