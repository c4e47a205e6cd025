// The picture cut in _Slices strips pushed sideways by up to _Offset of the
// screen; _Vertical cuts columns instead of rows, _Loop wraps what leaves.
uniform int _Slices = 20;
uniform float _Offset = 0.1;
uniform int _Vertical = 0;
uniform int _Loop = 0;

float hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

void main() {
    vec2 uv = v_uv;
    float along = _Vertical != 0 ? uv.x : uv.y;
    float strip = floor(along * float(max(_Slices, 1)));
    float shift = (hash(strip + 1.0) - 0.5) * 2.0 * _Offset;
    if (_Vertical != 0) {
        uv.y += shift;
    } else {
        uv.x += shift;
    }
    if (_Loop != 0) {
        uv = fract(uv);
    } else if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
        frag_color = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    frag_color = texture(_MainTex, uv);
}
