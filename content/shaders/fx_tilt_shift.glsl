// A sharp band at _Position of the height; above and below it blurs by _Amount.
uniform float _Amount = 0.01;
uniform float _Position = 0.35;

void main() {
    float blur = abs(v_uv.y - _Position) * 2.0 * _Amount;
    vec4 sum = vec4(0.0);
    for (int x = -2; x <= 2; ++x) {
        for (int y = -2; y <= 2; ++y) {
            sum += texture(_MainTex, v_uv + vec2(x, y) * blur);
        }
    }
    frag_color = sum / 25.0;
}
