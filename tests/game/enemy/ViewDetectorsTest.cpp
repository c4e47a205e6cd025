/*
 * Tests four ways of noticing things in front of a detector: a timed scan over a view angle, a
 * sphere with a cone, a camera's view volume and a set of straight rays. The first three report
 * through log lines alone, as do the rays, so a test places objects at known angles and distances,
 * captures the log around a few frames and counts messages. The last test counts debug lines
 * instead, with drawing off and then on.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugLines.h"
#include "game/enemy/EnterFOV.h"
#include "game/enemy/FOVcam.h"
#include "game/enemy/FieldOfView.h"
#include "game/enemy/Viewcone.h"
#include "tests/game/GameFixture.h"

namespace {

// Detectors at the origin facing +Z.
class ViewDetectorsTest : public GameFixture {
protected:
    static constexpr int kWallLayer = 8;

    GameObject& thing(const std::string& name, vec3 at, const char* tag = "Untagged") {
        GameObject& o = object(name, nullptr, at);
        o.set_tag(tag);
        o.add_component<SphereCollider>().radius = 0.2f;
        return o;
    }
    GameObject& at_angle(const std::string& name, float degrees, float distance, const char* tag = "Untagged") {
        // Zero degrees is +Z and positive angles lean toward +X: 45 degrees at distance 5 gives
        // about (3.54, 0, 3.54).
        const float a = glm::radians(degrees);
        return thing(name, vec3(std::sin(a), 0, std::cos(a)) * distance, tag);
    }
};

TEST_F(ViewDetectorsTest, FieldOfViewScansFiveTimesASecondAtAnyDistance) {
    auto& fov = object("Detector").add_component<FieldOfView>();
    // This is the full angle, 45 degrees to either side. The target at exactly 45 is left out and
    // the one at -44 is seen.
    fov.viewAngle = 90;
    fov.targetTag = "Target";
    fov.obstacleMask = LayerMask{1u << kWallLayer};
    at_angle("Far", 0, 100, "Target");
    at_angle("Edge", 45, 5, "Target");
    at_angle("Inside", -44, 5, "Target");
    at_angle("Hidden", 20, 12, "Target");
    at_angle("Untargeted", 0, 5);
    // The wall covers x = 2.5 to 5.5 around z = 8. The line to Hidden, 20 degrees off, crosses z =
    // 8 at x = 2.9 and so runs into it.
    GameObject& wall = object("Wall", nullptr, {4, 1, 8});
    wall.set_layer(kWallLayer);
    wall.add_component<BoxCollider>().size = vec3(3, 4, 0.5f);
    wake();
    LogCapture log;
    // Ends before the first scan at 0.2 s, so nothing may be reported yet.
    run_for(0.15);
    EXPECT_FALSE(log.contains_substring("Target detected"));
    // Brings the total to 1.01 s, just past the scans at 0.2, 0.4, 0.6, 0.8 and 1.0, hence five
    // reports per visible target.
    run_for(0.86);
    EXPECT_EQ(log.count("Target detected: Far"), 5u);
    EXPECT_EQ(log.count("Target detected: Inside"), 5u);
    EXPECT_EQ(log.count("Target detected: Edge"), 0u);
    EXPECT_EQ(log.count("Target detected: Hidden"), 0u);
    EXPECT_EQ(log.count("Target detected: Untargeted"), 0u);
}

TEST_F(ViewDetectorsTest, ViewconeReportsATargetComingIntoViewWithinItsSphere) {
    struct Case {
        const char* name;
        float degrees;
        float distance;
        bool seen;
    };
    // With the defaults (radius 10, distance 20) the sphere is the reach.
    const Case cases[] = {
        {"ahead", 0, 9, true}, {"edge", 45, 5, false}, {"beyond the sphere", 0, 15, false}, {"behind", 180, 3, false}};
    GameObject& detector = object("Detector");
    detector.add_component<Viewcone>();
    wake();
    for (const Case& c : cases) {
        GameObject& t = at_angle(c.name, c.degrees, c.distance);
        t.set_active(true);
        LogCapture log;
        frames(3);
        // Said once as it comes into view, not every frame it stays there.
        EXPECT_EQ(log.count("Target in view!"), c.seen ? 1u : 0u) << c.name;
        // Off before the next case, so that a count belongs to one target alone and the view
        // counts as empty again.
        t.set_active(false);
    }
    // Its own collider counts as straight ahead at distance 0: in view again
    // after the cases that were not, so said again, once.
    detector.add_component<SphereCollider>().radius = 0.3f;
    LogCapture log;
    frames(2);
    EXPECT_EQ(log.count("Target in view!"), 1u);
}

TEST_F(ViewDetectorsTest, FOVcamSeesInsideTheViewVolumeEvenBehindAWall) {
    GameObject& eye = object("Eye");
    auto& camera = eye.add_component<Camera>();
    GameObject& target = object("Target", nullptr, {0, 0, 10});
    GameObject& wall = object("Wall", nullptr, {0, 0, 5});
    wall.add_component<BoxCollider>().size = vec3(6, 6, 0.5f);
    auto& detector = object("Detector").add_component<FOVcam>();
    detector.target.reset(&target);
    detector.cam.reset(&camera);
    wake();
    struct Case {
        vec3 at;
        bool seen;
    };
    // In order: straight ahead behind the wall at z = 5, behind the camera, ahead but too far
    // away, and about 72 degrees to the side. Only the first lies in the view volume, and the wall
    // makes no difference to it.
    const Case cases[] = {{{0, 0, 10}, true}, {{0, 0, -10}, false}, {{0, 0, 500}, false}, {{30, 0, 10}, false}};
    for (const Case& c : cases) {
        target.transform().set_position(c.at);
        LogCapture log;
        frame();
        EXPECT_EQ(log.contains("SEE"), c.seen) << c.at.x << "," << c.at.z;
    }
}

TEST_F(ViewDetectorsTest, EnterFOVLogsEachRayOnAnEmployee) {
    auto& rays = object("Detector").add_component<EnterFOV>();
    rays.Distance = 6;
    // Pointers to the six separate fields let one loop fill them, with origins 2 m apart along x
    // at height 1.
    Ref<GameObject>* origins[] = {&rays.A1, &rays.A2, &rays.A3, &rays.A4, &rays.A5, &rays.A6};
    for (int i = 0; i < 6; ++i) {
        origins[i]->reset(&object("A" + std::to_string(i + 1), nullptr, {float(i) * 2, 1, 0}));
    }
    thing("Clerk", {0, 1, 4}, "Employee");
    thing("Clerk2", {2, 1, 5}, "Employee");
    thing("Shelf", {4, 1, 4});
    thing("FarClerk", {6, 1, 8}, "Employee");
    wake();
    LogCapture log;
    frame();
    // Rays 1 and 2 reach the clerks at 4 and 5 m. Ray 3 meets an untagged shelf, the clerk before
    // ray 4 stands at 8 m, beyond the 6 m reach, and rays 5 and 6 meet nothing.
    EXPECT_EQ(log.count("DETECTED E"), 2u);
}

TEST_F(ViewDetectorsTest, DebugDrawingOnlyWhileSwitchedOn) {
    object("Cone").add_component<Viewcone>();
    auto& rays = object("Rays").add_component<EnterFOV>();
    // The other five origins stay unset, and the detector draws no line for them.
    rays.A1.reset(&object("A1"));
    rays.Distance = 3;
    wake();
    auto& lines = *world.system<DebugLines>();
    frame();
    EXPECT_TRUE(lines.lines().empty());
    lines.set_enabled(true);
    frame();
    // The cone's sphere and two edges, and the one ray.
    EXPECT_EQ(lines.lines().size(), 3u * 32 + 2 + 1);
}

}  // namespace
