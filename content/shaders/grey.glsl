// Drains colour; _Amount 0 keeps it, 1 leaves shades of grey.
uniform float _Amount = 1.0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    frag_color = vec4(mix(c.rgb, vec3(grey), _Amount), c.a);
}
