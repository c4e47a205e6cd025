// One half reflected onto the other: _Side 0 left, 1 right, 2 bottom, 3 top.
uniform int _Side = 0;

void main() {
    vec2 uv = v_uv;
    if (_Side == 0) {
        uv.x = uv.x > 0.5 ? 1.0 - uv.x : uv.x;
    } else if (_Side == 1) {
        uv.x = uv.x < 0.5 ? 1.0 - uv.x : uv.x;
    } else if (_Side == 2) {
        uv.y = uv.y > 0.5 ? 1.0 - uv.y : uv.y;
    } else {
        uv.y = uv.y < 0.5 ? 1.0 - uv.y : uv.y;
    }
    frag_color = texture(_MainTex, uv);
}
