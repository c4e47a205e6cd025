// One direction of the outline spread: each pixel takes the widest mask texel
// whose width reaches it. Run across, then down, it fills a square of the width.
uniform vec2 _Direction;
uniform int _MaxWidth;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(_MainTex, 0);
    vec4 best = vec4(0.0);
    for (int d = -_MaxWidth; d <= _MaxWidth; ++d) {
        ivec2 q = p + ivec2(_Direction) * d;
        if (q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) {
            continue;
        }
        vec4 t = texelFetch(_MainTex, q, 0);
        float width = t.a * 255.0;
        if (width >= float(abs(d)) && t.a > best.a) {
            best = t;
        }
    }
    frag_color = best;
}
