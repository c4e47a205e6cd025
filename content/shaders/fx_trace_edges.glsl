// Edges in light on black: the Sobel gradient of the brightness.
void main() {
    vec2 px = 1.0 / _ScreenSize;
    float l[9];
    for (int i = 0; i < 9; ++i) {
        vec2 o = vec2(float(i % 3) - 1.0, float(i / 3) - 1.0) * px;
        l[i] = dot(texture(_MainTex, v_uv + o).rgb, vec3(0.299, 0.587, 0.114));
    }
    float gx = l[2] + 2.0 * l[5] + l[8] - l[0] - 2.0 * l[3] - l[6];
    float gy = l[6] + 2.0 * l[7] + l[8] - l[0] - 2.0 * l[1] - l[2];
    frag_color = vec4(vec3(clamp(length(vec2(gx, gy)), 0.0, 1.0)), 1.0);
}
