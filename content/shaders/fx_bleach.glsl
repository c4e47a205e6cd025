// Bleach bypass: the grey image laid over the colour, harsh and drained.
uniform float _Strength = 1.0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    float l = dot(c.rgb, vec3(0.2126, 0.7152, 0.0722));
    vec3 blend = l < 0.5 ? 2.0 * c.rgb * l : 1.0 - 2.0 * (1.0 - c.rgb) * (1.0 - l);
    frag_color = vec4(mix(c.rgb, blend, _Strength), c.a);
}
