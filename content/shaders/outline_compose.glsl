// Lays the spread mask over the image, outside the shapes themselves only.
uniform sampler2D _Mask;
uniform sampler2D _Spread;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec4 inside = texture(_Mask, v_uv);
    vec4 spread = texture(_Spread, v_uv);
    if (inside.a == 0.0 && spread.a > 0.0) {
        c = vec4(spread.rgb, 1.0);
    }
    frag_color = c;
}
