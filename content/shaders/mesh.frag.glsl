#version 330 core
// Forward lighting: every object gets the few lights that reach it, picked on
// the CPU and passed with its draw. The weaker point lights of an object come
// folded into its ambient cube, one term for all of them, and the cube and the
// directional lights are lit at the vertices: what is left per pixel is the
// exact lights, spots and point lights alike.
//
// Each program is built for one number of exact lights (LIGHTS, set by the
// renderer), so the light loop has a fixed count: the compiler unrolls it and
// every uniform is read at a constant index. A loop of a uniform count would
// be a real loop, and the software rasteriser then fetches each light's
// uniforms lane by lane, which costs as much as the light's shading.
//
// A point light is a spot whose cone takes everything (scale 0, offset 1), so
// one loop shades both. The spots come first, and of them the first
// SHADOWED_SPOTS cast shadows (a count of the program too: a branch on a
// uniform would not spare the software rasteriser the shadow lookups of the
// spots that cast none): their depth maps sit side by side in u_shadow_map,
// and u_spot_shadow[i] takes a world position to its place there.
#ifndef LIGHTS
#define LIGHTS 0
#endif
#ifndef SHADOWED_SPOTS
#define SHADOWED_SPOTS 0
#endif
#define SHADOWED_MAX 2

#if LIGHTS > 0
// xyz world position, w 1 / range; rgb colour * intensity; the way it shines
// (xyz) and its cone, a smoothstep over the cosine of the angle: direction
// w = 1 / (cos inner - cos outer), colour w = -cos outer * direction w.
uniform vec4 u_light_position[LIGHTS];
uniform vec4 u_light_color[LIGHTS];
uniform vec4 u_light_direction[LIGHTS];
#endif
#if SHADOWED_SPOTS > 0
uniform mat4 u_spot_shadow[SHADOWED_MAX];
#endif
uniform sampler2DShadow u_shadow_map;

uniform vec4 u_color;
uniform vec3 u_emissive;
uniform int u_unlit;
uniform int u_has_texture;
uniform sampler2D u_texture;
uniform vec3 u_fog_color;
uniform float u_fog_density;
uniform vec3 u_camera_position;
uniform float u_exposure;
// The player's brightness: the frame's gamma (1 leaves it as it is).
uniform float u_gamma;

// Static surfaces' baked light (the ambient and static lights, their shadows
// and bounce), in place of the ambient cube.
uniform int u_lightmapped;
uniform sampler2D u_lightmap;
in vec2 v_lightmap_uv;

#ifdef PBR
// Models: glTF's metallic-roughness materials. The base colour comes in
// u_color and u_texture; absent maps are bound to plain ones (white, and a
// flat normal), and the flags below skip the fetches they would cost.
uniform sampler2D u_normal_map;
uniform sampler2D u_metal_rough_map;
uniform sampler2D u_occlusion_map;
uniform sampler2D u_emissive_map;
// x metallic, y roughness, z normal scale, w occlusion strength.
uniform vec4 u_material;
// Pixels of less cover are cut; below 0 none are.
uniform float u_alpha_cutoff;
// 1 a normal map, 2 an occlusion map apart from the metallic-roughness one
// (else occlusion is its red channel), 4 an emissive map, 8 a
// metallic-roughness map, 16 a base colour map. Each fetch costs a software
// rasteriser as much as a light, so what a material lacks is not sampled.
uniform int u_maps;
// The coordinate set each map reads: base, normal, metallic-roughness, occlusion; and emissive.
uniform ivec4 u_uv_sets;
uniform int u_emissive_uv;
in vec4 v_tangent;
in vec2 v_uv1;
#endif

in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
// The ambient cube and the directional lights, lit at the vertices.
in vec3 v_steady_light;
in vec3 v_steady_highlight;
out vec4 frag_color;

// One light's share: Lambert into diffuse, a faint white highlight apart
// (the base colour multiplies only the diffuse part). The highlight is the
// light's closeness to the view's mirror direction to the 8th power, which at
// small angles is the same curve as the halfway vector's 32nd, without a
// normalize for every light.
void shade(vec3 energy, vec3 n, vec3 to_light, vec3 mirror, inout vec3 diffuse, inout vec3 highlight) {
    float lambert = max(dot(n, to_light), 0.0);
    float h = max(dot(mirror, to_light), 0.0);
    h *= h;
    h *= h;
    h *= h;
    diffuse += energy * lambert;
    highlight += energy * (lambert > 0.0 ? 0.15 * h : 0.0);
}

// Fades like 1 / (1 + 25 x^2) and reaches exactly zero at the range (x = 1).
float falloff(float x2) {
    float window = clamp(1.0 - x2 * x2, 0.0, 1.0);
    return window * window / (1.0 + 25.0 * x2);
}

#if LIGHTS > 0
// The light i sends this pixel before Lambert, and the way to it.
vec3 light_energy(int i, out vec3 to_light) {
    vec3 offset = (u_light_position[i].xyz - v_world) * u_light_position[i].w;
    float x2 = dot(offset, offset);
    to_light = offset * inversesqrt(max(x2, 1e-12));
    float t = clamp(dot(-to_light, u_light_direction[i].xyz) * u_light_direction[i].w + u_light_color[i].w, 0.0, 1.0);
    return u_light_color[i].rgb * (falloff(x2) * t * t * (3.0 - 2.0 * t));
}
#endif

#if SHADOWED_SPOTS > 0
// How much of a shadowing light reaches this pixel, 0 to 1: four filtered
// comparisons a texel apart soften the edge. The point looked up is pushed
// off the surface along its normal, so a lit face does not shadow itself.
float shadow_at(mat4 lookup, vec3 surface_normal) {
    vec4 p = lookup * vec4(v_world + surface_normal * 0.015, 1.0);
    if (p.w <= 0.0) {
        return 1.0;
    }
    vec3 c = p.xyz / p.w;
    float lit = textureOffset(u_shadow_map, c, ivec2(-1, -1)) + textureOffset(u_shadow_map, c, ivec2(1, -1)) +
                textureOffset(u_shadow_map, c, ivec2(-1, 1)) + textureOffset(u_shadow_map, c, ivec2(1, 1));
    return lit * 0.25;
}
#endif

#if LIGHTS > 0
// The light i sends this pixel, shadowed where it casts: i is a constant once
// the loop is unrolled, and so is the test. The four depth lookups are spent
// only where the light counts at all: outside its cone and range, and where
// the shading normal n turns away from it (Lambert then takes it all), whole
// blocks of pixels skip them.
vec3 exact_light(int i, vec3 surface_normal, vec3 n, out vec3 to_light) {
    vec3 energy = light_energy(i, to_light);
#if SHADOWED_SPOTS > 0
    if (i < SHADOWED_SPOTS && dot(energy, energy) > 0.0 && dot(n, to_light) > 0.0) {
        energy *= shadow_at(u_spot_shadow[i], surface_normal);
    }
#endif
    return energy;
}
#endif

vec3 apply_gamma(vec3 rgb) {
    return u_gamma == 1.0 ? rgb : pow(max(rgb, vec3(0.0)), vec3(u_gamma));
}

// Keeps dark and middle tones as they are and rolls the brightest off toward
// white, scaling all three channels alike so a brightly lit wall keeps its hue
// and its falloff instead of clipping to flat white.
vec3 tone_map(vec3 c) {
    const float knee = 0.6;
    float peak = max(max(c.r, c.g), c.b);
    if (peak <= knee) {
        return c;
    }
    float over = (peak - knee) / (1.0 - knee);
    float mapped = knee + (1.0 - knee) * (1.0 - exp(-over));
    return c * (mapped / peak);
}

#ifdef PBR
// GGX with Schlick's Fresnel and the matching Smith visibility, times pi to
// stand beside the engine's diffuse, which leaves Lambert's 1 / pi out.
vec3 ggx(vec3 n, vec3 to_light, vec3 to_eye, float n_v, float a2, float k, vec3 f0) {
    vec3 h = normalize(to_light + to_eye);
    float n_h = max(dot(n, h), 0.0);
    float n_l = max(dot(n, to_light), 0.0);
    float d = n_h * n_h * (a2 - 1.0) + 1.0;
    float vis = 0.25 / ((n_l * (1.0 - k) + k) * (n_v * (1.0 - k) + k));
    float f = 1.0 - max(dot(to_eye, h), 0.0);
    float f2 = f * f;
    f *= f2 * f2;
    return (f0 + (1.0 - f0) * f) * (a2 / (d * d) * vis);
}

vec2 uv_set(int set) {
    return set == 1 ? v_uv1 : v_uv;
}

void main() {
    vec4 base = u_color;
    if ((u_maps & 16) != 0) {
        base *= texture(u_texture, uv_set(u_uv_sets.x));
    }
    if (base.a < u_alpha_cutoff) {
        discard;
    }
    vec3 orm = vec3(1.0);
    if ((u_maps & 8) != 0) {
        orm = texture(u_metal_rough_map, uv_set(u_uv_sets.z)).rgb;
    }
    float metallic = u_material.x * orm.b;
    float roughness = clamp(u_material.y * orm.g, 0.05, 1.0);
    float occlusion = (u_maps & 2) != 0 ? texture(u_occlusion_map, uv_set(u_uv_sets.w)).r : orm.r;
    occlusion = 1.0 + u_material.w * (occlusion - 1.0);
    vec3 n = normalize(v_normal);
    if ((u_maps & 1) != 0) {
        vec3 t = normalize(v_tangent.xyz - n * dot(n, v_tangent.xyz));
        vec3 b = cross(n, t) * v_tangent.w;
        vec3 m = texture(u_normal_map, uv_set(u_uv_sets.y)).xyz * 2.0 - 1.0;
        m.xy *= u_material.z;
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
    vec3 to_eye = u_camera_position - v_world;
    float eye2 = dot(to_eye, to_eye);
    vec3 v = to_eye * inversesqrt(max(eye2, 1e-12));
    float n_v = max(dot(n, v), 1e-4);
    float a = roughness * roughness;
    float a2 = a * a;
    float k = (roughness + 1.0) * (roughness + 1.0) * 0.125;
    vec3 f0 = mix(vec3(0.04), base.rgb, metallic);
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
#if LIGHTS > 0
    vec3 surface_normal = normalize(v_normal);
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 to_light;
        vec3 energy = exact_light(i, surface_normal, n, to_light) * max(dot(n, to_light), 0.0);
        diffuse += energy;
        specular += energy * ggx(n, to_light, v, n_v, a2, k, f0);
    }
#endif
    // The steady light (ambient cube, directional fills) comes from every
    // side: its share of reflection is Fresnel's at the view angle, less on rough faces.
    float edge = 1.0 - n_v;
    float edge2 = edge * edge;
    vec3 f_view = f0 + (max(vec3(1.0 - roughness), f0) - f0) * (edge * edge2 * edge2);
    vec3 steady = v_steady_light;
    if (u_lightmapped != 0) {
        steady += texture(u_lightmap, v_lightmap_uv).rgb;
    }
    steady *= occlusion;
    vec3 rgb = base.rgb * (1.0 - metallic) * (steady * (1.0 - f_view) + diffuse) + steady * f_view + specular;
    vec3 glow = u_emissive;
    if ((u_maps & 4) != 0) {
        glow *= texture(u_emissive_map, uv_set(u_emissive_uv)).rgb;
    }
    rgb = tone_map(rgb * u_exposure) + glow;
    if (u_fog_density > 0.0) {
        rgb = mix(u_fog_color, rgb, exp(-eye2 * (u_fog_density * u_fog_density)));
    }
    frag_color = vec4(apply_gamma(rgb), base.a);
}
#else
#ifdef MERGED
// Merged static surfaces carry their colour per vertex, the same across a surface.
flat in vec4 v_color;
#endif

void main() {
#ifdef MERGED
    vec4 base = v_color;
#else
    vec4 base = u_color;
#endif
    if (u_has_texture != 0) {
        base *= texture(u_texture, v_uv);
    }
#ifdef FLAT
    frag_color = base;
#else
    vec3 to_eye = u_camera_position - v_world;
    float eye2 = dot(to_eye, to_eye);
    vec3 rgb;
    if (u_unlit != 0) {
        rgb = base.rgb + u_emissive;
    } else {
        // The pass culls back faces, so every shaded pixel faces the camera.
        vec3 n = normalize(v_normal);
        vec3 mirror = reflect(to_eye * -inversesqrt(max(eye2, 1e-12)), n);
        vec3 diffuse = v_steady_light;
        if (u_lightmapped != 0) {
            diffuse += texture(u_lightmap, v_lightmap_uv).rgb;
        }
        vec3 highlight = v_steady_highlight;
#if LIGHTS > 0
        for (int i = 0; i < LIGHTS; ++i) {
            vec3 to_light;
            vec3 energy = exact_light(i, n, n, to_light);
            shade(energy, n, to_light, mirror, diffuse, highlight);
        }
#endif
        rgb = tone_map((base.rgb * diffuse + highlight) * u_exposure) + u_emissive;
    }
    if (u_fog_density > 0.0) {
        // exp(-(distance * density)^2), from the squared distance: no square root.
        rgb = mix(u_fog_color, rgb, exp(-eye2 * (u_fog_density * u_fog_density)));
    }
    frag_color = vec4(apply_gamma(rgb), base.a);
#endif
}
#endif
