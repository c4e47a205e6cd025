#version 330 core
#define MAX_DIRECTIONAL 2

in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
#ifdef PBR
// Models: xyz along +u, w the bitangent's side; the second coordinate set.
in vec4 a_tangent;
in vec2 a_uv1;
#else
// The lightmap chart the vertex lies on; a_uv places it inside the chart.
in float a_chart;
#ifdef MERGED
// Static surfaces merged into one buffer: already placed in the atlas, and
// each with its own colour.
in vec2 a_uv1;
in vec4 a_color;
flat out vec4 v_color;
#endif
#endif
#ifdef SKINNED
// Four joints of the palette and their weights, which sum to one.
in vec4 a_joints;
in vec4 a_weights;
uniform mat4 u_bones[64];
#endif

uniform mat4 u_model;
uniform mat4 u_view_proj;
uniform mat3 u_normal_matrix;
uniform vec2 u_tiling;
// The light that does not change across a face: the ambient cube (the
// ambient light and the folded lamps) and the directional lights' diffuse
// share. The store is made of flat faces, on which both are the same at every
// vertex, so the vertices light it exactly and the pixels are spared the work.
// The directional lights' faint highlight is lit at the vertices too: the
// game's directional lights are weak fills, whose highlight barely shows.
// Directional: xyz the way the light shines; rgb colour * intensity, black
// for none (the loop's count is fixed, so its uniforms are read at constant indices).
uniform vec3 u_directional_dir[MAX_DIRECTIONAL];
uniform vec3 u_directional_color[MAX_DIRECTIONAL];
// The light from +x, -x, +y, -y, +z, -z.
uniform vec3 u_ambient_cube[6];
uniform vec3 u_camera_position;
// Static surfaces take their static light from the baked lightmap: each chart's
// place in the atlas (xy offset, zw size). A model has one, the block its
// second coordinate set spans.
uniform int u_lightmapped;
uniform vec4 u_lightmap_charts[6];
out vec2 v_lightmap_uv;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec3 v_steady_light;
out vec3 v_steady_highlight;
#ifdef PBR
out vec4 v_tangent;
out vec2 v_uv1;
#endif

void main() {
    vec3 position = a_position;
    vec3 normal = a_normal;
#ifdef PBR
    vec3 tangent = a_tangent.xyz;
#endif
#ifdef SKINNED
    // The joints' matrices are rigid (no shear), so they turn normals as they turn points.
    mat4 skin = a_weights.x * u_bones[int(a_joints.x)] + a_weights.y * u_bones[int(a_joints.y)] +
                a_weights.z * u_bones[int(a_joints.z)] + a_weights.w * u_bones[int(a_joints.w)];
    position = (skin * vec4(a_position, 1.0)).xyz;
    normal = mat3(skin) * a_normal;
    tangent = mat3(skin) * a_tangent.xyz;
#endif
    vec4 world = u_model * vec4(position, 1.0);
    v_world = world.xyz;
    v_normal = u_normal_matrix * normal;
    v_uv = a_uv * u_tiling;
#ifdef PBR
    v_tangent = vec4(mat3(u_model) * tangent, a_tangent.w);
    v_uv1 = a_uv1;
    v_lightmap_uv = u_lightmapped != 0 ? u_lightmap_charts[0].xy + a_uv1 * u_lightmap_charts[0].zw : vec2(0.0);
#else
#ifdef MERGED
    v_lightmap_uv = u_lightmapped != 0 ? a_uv1 : vec2(0.0);
    v_color = a_color;
#else
    vec4 chart = u_lightmap_charts[clamp(int(a_chart + 0.5), 0, 5)];
    v_lightmap_uv = u_lightmapped != 0 ? chart.xy + a_uv * chart.zw : vec2(0.0);
#endif
#endif
    vec3 n = normalize(v_normal);
    vec3 n2 = n * n;
    vec3 light = n2.x * (n.x >= 0.0 ? u_ambient_cube[0] : u_ambient_cube[1]) +
                 n2.y * (n.y >= 0.0 ? u_ambient_cube[2] : u_ambient_cube[3]) +
                 n2.z * (n.z >= 0.0 ? u_ambient_cube[4] : u_ambient_cube[5]);
    vec3 highlight = vec3(0.0);
    // As the pixels' highlight: the view's mirror direction, to the 8th power.
    vec3 mirror = reflect(normalize(world.xyz - u_camera_position), n);
    for (int i = 0; i < MAX_DIRECTIONAL; ++i) {
        float lambert = dot(n, -u_directional_dir[i]);
        float h = max(dot(mirror, -u_directional_dir[i]), 0.0);
        h *= h;
        h *= h;
        h *= h;
        light += u_directional_color[i] * max(lambert, 0.0);
#ifndef PBR
        // Models take their own highlight from the pixels' material instead.
        highlight += u_directional_color[i] * (lambert > 0.0 ? 0.15 * h : 0.0);
#endif
    }
    v_steady_light = light;
    v_steady_highlight = highlight;
    gl_Position = u_view_proj * world;
}
