// Red and blue pulled apart by _Amount of the screen, wobbling at _Speed.
uniform float _Amount = 0.05;
uniform float _Speed = 5.0;

void main() {
    vec2 off = vec2(_Amount * (0.75 + 0.25 * sin(_Time * _Speed)), 0.0);
    vec4 c = texture(_MainTex, v_uv);
    float r = texture(_MainTex, v_uv + off).r;
    float b = texture(_MainTex, v_uv - off).b;
    frag_color = vec4(r, c.g, b, c.a);
}
