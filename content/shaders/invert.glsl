// Inverted colours; _Amount blends from the image (0) to its negative (1).
uniform float _Amount = 1.0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    frag_color = vec4(mix(c.rgb, 1.0 - c.rgb, _Amount), c.a);
}
