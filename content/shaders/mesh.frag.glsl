#version 330 core
// Forward lighting: every object gets the few lights that reach it, picked on
// the CPU from the scene's list (u_light_index into the Lights block).
#define MAX_LIGHTS 64
#define MAX_OBJECT_LIGHTS 8

struct LightData {
    vec4 position_range;   // xyz world position, w range
    vec4 color_type;       // rgb colour * intensity, w type (0 directional, 1 point, 2 spot)
    vec4 direction;        // xyz the way the light shines
    vec4 cone;             // x cos of the outer half-angle, y cos of the inner half-angle
};
layout(std140) uniform Lights {
    LightData u_lights[MAX_LIGHTS];
};

uniform int u_light_count;
uniform ivec4 u_light_index[MAX_OBJECT_LIGHTS / 4];
uniform vec4 u_color;
uniform vec3 u_emissive;
uniform int u_unlit;
uniform int u_has_texture;
uniform sampler2D u_texture;
uniform vec3 u_ambient;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform vec3 u_camera_position;

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
out vec4 frag_color;

void main() {
    vec4 base = u_color;
    if (u_has_texture != 0) {
        base *= texture(u_texture, v_uv);
    }
    vec3 rgb;
    if (u_unlit != 0) {
        rgb = base.rgb + u_emissive;
    } else {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) {
            n = -n;
        }
        vec3 view_dir = normalize(u_camera_position - v_world);
        vec3 diffuse = u_ambient;
        vec3 specular = vec3(0.0);
        for (int i = 0; i < u_light_count; ++i) {
            LightData light = u_lights[u_light_index[i / 4][i % 4]];
            int type = int(light.color_type.w + 0.5);
            vec3 to_light;
            float attenuation = 1.0;
            if (type == 0) {
                to_light = -light.direction.xyz;
            } else {
                vec3 offset = light.position_range.xyz - v_world;
                float distance = length(offset);
                to_light = offset / max(distance, 0.0001);
                float x = distance / max(light.position_range.w, 0.0001);
                // Fades like 1 / (1 + 25 x^2) and reaches exactly zero at the range.
                float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
                attenuation = window * window / (1.0 + 25.0 * x * x);
                if (type == 2) {
                    float along = dot(-to_light, light.direction.xyz);
                    attenuation *= smoothstep(light.cone.x, light.cone.y, along);
                }
            }
            float lambert = max(dot(n, to_light), 0.0);
            vec3 energy = light.color_type.rgb * attenuation;
            diffuse += energy * lambert;
            vec3 halfway = normalize(to_light + view_dir);
            specular += energy * (lambert > 0.0 ? 0.15 * pow(max(dot(n, halfway), 0.0), 32.0) : 0.0);
        }
        rgb = base.rgb * diffuse + specular + u_emissive;
    }
    if (u_fog_density > 0.0) {
        float d = length(v_world - u_camera_position) * u_fog_density;
        rgb = mix(u_fog_color, rgb, exp(-d * d));
    }
    frag_color = vec4(rgb, base.a);
}
