// A monitor: _Amount scan lines _Strength dark, moving noise, optionally grey.
uniform int _Grayscale = 0;
uniform int _Amount = 800;
uniform float _Strength = 0.9;
uniform float _Noise = 0.4;
uniform float _Speed = 5.0;

float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec3 rgb = c.rgb;
    if (_Grayscale != 0) {
        rgb = vec3(dot(rgb, vec3(0.299, 0.587, 0.114)));
    }
    float line = 0.5 + 0.5 * sin(v_uv.y * float(_Amount) * 3.14159265);
    rgb *= 1.0 - _Strength * (1.0 - line);
    float grain = hash(floor(v_uv * _ScreenSize) + floor(_Time * _Speed * 10.0)) - 0.5;
    rgb += grain * _Noise * 0.3;
    frag_color = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
