// _Amount dark lines across the screen at _Angle (radians), _Strength deep.
uniform int _Amount = 400;
uniform float _Strength = 0.5;
uniform float _Angle = 0.5;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec2 dir = vec2(cos(_Angle), sin(_Angle));
    float t = dot(v_uv, dir) * float(_Amount);
    float line = 0.5 + 0.5 * sin(t * 6.2831853);
    frag_color = vec4(c.rgb * (1.0 - _Strength * line), c.a);
}
