// Saturation in percent (-100 greys the image), hue turned by _Angle degrees,
// and turning on by _Speed degrees a second.
uniform int _Saturation = 0;
uniform int _Angle = 0;
uniform float _Speed = 5.0;

vec3 hue_turn(vec3 c, float degrees) {
    const vec3 k = vec3(0.57735);
    float a = radians(degrees);
    float ca = cos(a);
    return c * ca + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - ca);
}

void main() {
    vec4 c = texture(_MainTex, v_uv);
    float degrees = float(_Angle) + (_Angle != 0 ? _Speed * _Time : 0.0);
    vec3 rgb = hue_turn(c.rgb, degrees);
    float l = dot(rgb, vec3(0.299, 0.587, 0.114));
    rgb = mix(vec3(l), rgb, 1.0 + float(_Saturation) / 100.0);
    frag_color = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
