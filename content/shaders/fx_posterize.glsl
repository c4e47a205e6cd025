// Each channel cut to _Level steps.
uniform float _Level = 4.0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    float n = max(_Level - 1.0, 1.0);
    frag_color = vec4(floor(c.rgb * n + 0.5) / n, c.a);
}
