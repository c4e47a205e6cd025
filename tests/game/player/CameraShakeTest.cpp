/*
 * Checks camera shake by starting it on a separate object, stepping frames and comparing the
 * camera's local position with the place it rested. The fixture hangs a tagged camera under a
 * head, and each test calls wake() before shaking, because the main camera is looked up rather
 * than assigned. The last test drives a second component that shakes from a flag and must be
 * handed its camera.
 */
#include "engine/render/Camera.h"
#include "game/enemy/ShakeCam.h"
#include "game/player/CameraShake.h"
#include "tests/game/GameFixture.h"

namespace {

// Non-zero on every axis, so a shake that ended at the local origin would fail the exact
// comparisons.
constexpr vec3 kRest{0.1f, 1.6f, -0.2f};

class CameraShakeTest : public GameFixture {
protected:
    CameraShakeTest() {
        GameObject& head = object("Head");
        camera = &object("Camera", &head, kRest);
        camera->set_tag("MainCamera");
        camera->add_component<Camera>();
        shake = &object("Shaker").add_component<CameraShake>();
    }
    vec3 at() const { return camera->transform().local_position(); }

    GameObject* camera = nullptr;
    CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, FindsTheMainCameraAndJittersWithinTheMagnitudeThenRests) {
    wake();
    ASSERT_EQ(shake->cameraTransform.get(), &camera->transform());
    shake->shakeDuration = 0.5f;
    shake->shakeMagnitude = 0.05f;
    shake->Shake();
    bool moved = false;
    // 25 frames must stay inside the 0.5 s shake, and the 0.1 s run after them must pass its end.
    for (int i = 0; i < 25; ++i) {
        frame();
        EXPECT_LE(glm::length(at() - kRest), 0.05f + 1e-5f);
        moved = moved || at() != kRest;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(shake->shaking());
    run_for(0.1);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(at(), kRest);
}

// Two quick rock strikes or throws used to leave the camera displaced for good.
TEST_F(CameraShakeTest, ShakeDuringAShakeTakesOverAndEndsExactlyAtTheFirstRest) {
    wake();
    shake->shakeDuration = 0.5f;
    shake->shakeMagnitude = 0.05f;
    shake->Shake();
    frames(10);
    ASSERT_NE(at(), kRest);
    shake->shakeDuration = 0.3f;
    shake->shakeMagnitude = 0.2f;
    shake->Shake();
    // The camera is displaced when the second call comes, so taking its current position as the
    // rest would leave it off for good.
    EXPECT_EQ(shake->originalPosition, kRest);
    float widest = 0;
    // The second call's length counts from the second call.
    for (int i = 0; i < 17; ++i) {
        frame();
        widest = std::max(widest, glm::length(at() - kRest));
    }
    EXPECT_TRUE(shake->shaking());
    // The first shake cannot reach beyond 0.05, so a wider offset shows that the new magnitude is
    // in force.
    EXPECT_GT(widest, 0.05f);
    run_for(0.05);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(at(), kRest);
}

TEST_F(CameraShakeTest, ZeroDurationMovesNothingAndAPauseHoldsTheJitter) {
    wake();
    shake->shakeDuration = 0;
    shake->Shake();
    frame();
    EXPECT_EQ(at(), kRest);

    shake->shakeDuration = 0.2f;
    shake->Shake();
    frames(2);
    world.time().time_scale = 0;
    const vec3 held = at();
    // The exact match means no new offset is applied while scaled time stands still.
    frames(30);
    EXPECT_EQ(at(), held);
    world.time().time_scale = 1;
    run_for(0.25);
    EXPECT_EQ(at(), kRest);
}

TEST_F(CameraShakeTest, ShakeCamShakesOnItsFlagWithItsOwnCameraOnly) {
    auto& flagged = object("Flagged").add_component<ShakeCam>();
    wake();
    // Waking leaves this reference empty although a tagged main camera exists, so it is set by
    // hand before the flag.
    EXPECT_FALSE(flagged.cameraTransform);
    flagged.cameraTransform = &camera->transform();
    flagged.shakeDuration = 0.2f;
    flagged.ShakeCamer = true;
    frame();
    EXPECT_FALSE(flagged.ShakeCamer);
    EXPECT_TRUE(flagged.shaking());
    run_for(0.3);
    EXPECT_EQ(at(), kRest);
}

}  // namespace
