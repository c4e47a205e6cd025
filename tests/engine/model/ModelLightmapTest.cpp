#include <gtest/gtest.h>

#include <set>

#include "engine/model/ModelLightmap.h"
#include "engine/model/ModelLoader.h"
#include "support/GlbWriter.h"

namespace {

// The texels whose centres a triangle covers on the layout.
std::set<std::pair<int, int>> texels_of(const ModelData& m, const ModelPart& part, size_t triangle) {
    vec2 t[3];
    for (int k = 0; k < 3; ++k) {
        t[k] = part.vertices[part.indices[triangle * 3 + size_t(k)]].uv1 * vec2(m.lightmap_texels);
    }
    std::set<std::pair<int, int>> out;
    const vec2 e1 = t[1] - t[0], e2 = t[2] - t[0];
    const float det = e1.x * e2.y - e2.x * e1.y;
    for (int y = 0; y < m.lightmap_texels.y; ++y) {
        for (int x = 0; x < m.lightmap_texels.x; ++x) {
            const vec2 d = vec2(float(x) + 0.5f, float(y) + 0.5f) - t[0];
            const float b1 = (d.x * e2.y - e2.x * d.y) / det, b2 = (e1.x * d.y - d.x * e1.y) / det;
            if (b1 >= 0 && b2 >= 0 && b1 + b2 <= 1) {
                out.insert({x, y});
            }
        }
    }
    return out;
}

// Squares of 2 m, two triangles each, in node order: 0 and 1 side by side in
// one plane (one chart), 2 facing the same way a metre behind (a chart of its
// own, which laid flat would fall on 0), 3 turned to face up, and 4, a square
// with a coordinate set of its own that covers a quarter of 0..1, which the
// model must not keep since the others have none.
TEST(ModelLightmapTest, ChartsFromFacesKeepTheirDensityAndAPaddingTexelApart) {
    GlbWriter w;
    const int square = w.mesh({w.square(0)});
    w.node({{"mesh", square}});
    w.node({{"mesh", square}, {"translation", {2, 0, 0}}});
    w.node({{"mesh", w.mesh({w.square(1)})}});
    w.node({{"mesh", square}, {"translation", {0, 3, 0}}, {"rotation", {-0.70710678f, 0, 0, 0.70710678f}}});
    w.node({{"mesh", w.mesh({w.square(5, -1, true)})}});
    std::string error;
    auto m = parse_glb(w.bytes(), "charts", {}, &error);
    ASSERT_TRUE(m) << error;
    ASSERT_EQ(m->parts.size(), 1u);
    const ModelPart& part = m->parts[0];
    ASSERT_EQ(part.indices.size(), 5u * 6u);
    ASSERT_GT(m->lightmap_texels.x, 0);
    for (const ModelVertex& v : part.vertices) {
        EXPECT_TRUE(v.uv1.x >= 0 && v.uv1.x <= 1 && v.uv1.y >= 0 && v.uv1.y <= 1) << v.uv1.x << ", " << v.uv1.y;
    }
    // Each square covers its 2 m at 10 texels a metre: 20 x 20 texel centres.
    std::vector<std::set<std::pair<int, int>>> squares(5);
    for (size_t t = 0; t < part.indices.size() / 3; ++t) {
        const auto covered = texels_of(*m, part, t);
        squares[t / 2].insert(covered.begin(), covered.end());
    }
    for (size_t s = 0; s < squares.size(); ++s) {
        EXPECT_EQ(squares[s].size(), 400u) << "square " << s;
    }
    // No square's texels, nor the padding round them, meet another's, but
    // for the two that make one chart.
    for (size_t a = 0; a < squares.size(); ++a) {
        for (size_t b = a + 1; b < squares.size(); ++b) {
            if (a == 0 && b == 1) {
                continue;
            }
            int touching = 0;
            for (auto [x, y] : squares[a]) {
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        touching += squares[b].count({x + dx, y + dy}) ? 1 : 0;
                    }
                }
            }
            EXPECT_EQ(touching, 0) << "squares " << a << " and " << b;
        }
    }
    // The chart of 0 and 1 is one 40 x 20 run: they meet without a gap.
    std::set<std::pair<int, int>> joined = squares[0];
    joined.insert(squares[1].begin(), squares[1].end());
    int xs[2] = {1 << 30, -1};
    for (auto [x, y] : joined) {
        xs[0] = std::min(xs[0], x);
        xs[1] = std::max(xs[1], x);
    }
    EXPECT_EQ(xs[1] - xs[0] + 1, 40);
}

TEST(ModelLightmapTest, AnInstanceTakesItsLayoutAWholeNumberOfTimesForItsScaleAndDensity) {
    struct Case {
        float scale, density;
        int multiple;
    };
    for (const Case& c :
         {Case{1, 10, 1}, Case{0.3f, 10, 1}, Case{2, 10, 2}, Case{1, 20, 2}, Case{1.4f, 10, 1}, Case{100, 64, 8}}) {
        EXPECT_EQ(model_lightmap_multiple(c.scale, c.density), c.multiple) << c.scale << " at " << c.density;
    }
}

}  // namespace
