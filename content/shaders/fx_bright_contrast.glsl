// Brightness and contrast in whole percent: 0 and 0 leave the image as it is.
uniform int _Brightness = 0;
uniform int _Contrast = 0;

void main() {
    vec4 c = texture(_MainTex, v_uv);
    vec3 rgb = c.rgb + float(_Brightness) / 100.0;
    rgb = (rgb - 0.5) * (1.0 + float(_Contrast) / 100.0) + 0.5;
    frag_color = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
