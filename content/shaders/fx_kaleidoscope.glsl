// Six mirrored wedges about the middle of the screen.
void main() {
    vec2 d = v_uv - 0.5;
    float r = length(d);
    float a = atan(d.y, d.x);
    float wedge = 3.14159265 / 3.0;
    a = mod(a, wedge);
    a = abs(a - wedge * 0.5);
    frag_color = texture(_MainTex, 0.5 + r * vec2(cos(a), sin(a)));
}
