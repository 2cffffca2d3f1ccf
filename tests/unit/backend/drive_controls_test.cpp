// The on-screen driving controls: arrows, steering wheel and joystick with pedals.

#include <gtest/gtest.h>

#include "platform/backend/drive_controls.h"

namespace {

using backend::ControlMode;
using backend::OnScreenControls;
using engine::Vec2;

Vec2 centreOf(const engine::Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

struct Controls : ::testing::Test {
    OnScreenControls c;
    void SetUp() override { c.layout({1280, 720}); }
};

TEST_F(Controls, ArrowsAndPedalsWorkTogetherWithSeveralFingers) {
    c.setMode(ControlMode::TouchButtons);
    EXPECT_TRUE(c.press(1, centreOf(c.left.rect)));
    EXPECT_TRUE(c.press(2, centreOf(c.gas.rect)));
    EXPECT_FLOAT_EQ(c.drive().steer, -1);
    EXPECT_FLOAT_EQ(c.drive().throttle, 1);
    c.release(1);
    EXPECT_TRUE(c.press(3, centreOf(c.right.rect)));
    EXPECT_FLOAT_EQ(c.drive().steer, 1);
    // Brake with gas still held cancels out; brake alone reverses.
    EXPECT_TRUE(c.press(4, centreOf(c.brake.rect)));
    EXPECT_FLOAT_EQ(c.drive().throttle, 0);
    c.release(2);
    EXPECT_FLOAT_EQ(c.drive().throttle, -1);
    // A finger sliding off its arrow lets go of it.
    c.move(3, {640, 360});
    EXPECT_FLOAT_EQ(c.drive().steer, 0);
}

TEST_F(Controls, PressesElsewhereAreNotTaken) {
    c.setMode(ControlMode::TouchButtons);
    EXPECT_FALSE(c.press(1, {640, 600}));
    c.setMode(ControlMode::SteeringWheel);
    EXPECT_FALSE(c.press(1, {640, 600}));
    // The arrows are not there in the wheel's mode, even where they would be.
    EXPECT_FALSE(c.press(2, {c.right.rect.x + c.right.rect.width - 2, c.right.rect.y + 2}));
    EXPECT_FALSE(c.anyHeld());
}

TEST_F(Controls, SteeringWheelTurnsWithTheFingerAndComesBack) {
    c.setMode(ControlMode::SteeringWheel);
    const Vec2 o = c.wheelCentre;
    const float r = c.wheelRadius * 0.8f;
    ASSERT_TRUE(c.press(7, {o.x, o.y + r})); // top of the wheel
    c.move(7, {o.x + r, o.y});              // a quarter turn clockwise: right
    EXPECT_NEAR(c.wheelAngle, 90, 0.5f);
    EXPECT_NEAR(c.drive().steer, 90 / OnScreenControls::kWheelTurn, 1e-3f);
    // Round past the stop: the wheel stays at full lock.
    c.move(7, {o.x, o.y - r});
    c.move(7, {o.x - r, o.y});
    c.move(7, {o.x, o.y + r});
    EXPECT_FLOAT_EQ(c.wheelAngle, OnScreenControls::kWheelTurn);
    EXPECT_FLOAT_EQ(c.drive().steer, 1);
    // Held, it stays; let go, it turns back to the centre.
    c.update(1.0f);
    EXPECT_FLOAT_EQ(c.wheelAngle, OnScreenControls::kWheelTurn);
    c.release(7);
    c.update(0.1f);
    EXPECT_GT(c.wheelAngle, 0);
    EXPECT_LT(c.wheelAngle, OnScreenControls::kWheelTurn);
    c.update(1.0f);
    EXPECT_FLOAT_EQ(c.wheelAngle, 0);
    // Anticlockwise is left.
    ASSERT_TRUE(c.press(8, {o.x, o.y + r}));
    c.move(8, {o.x - r, o.y});
    EXPECT_LT(c.drive().steer, -0.4f);
}

TEST_F(Controls, JoystickKnobStaysInItsRingAndCentresOnRelease) {
    c.setMode(ControlMode::Joystick);
    const Vec2 o = c.stickCentre;
    ASSERT_TRUE(c.press(1, o));
    EXPECT_FLOAT_EQ(c.drive().steer, 0);
    c.move(1, {o.x + c.stickRadius * 3, o.y});
    EXPECT_FLOAT_EQ(c.drive().steer, 1);
    EXPECT_NEAR(c.knob.x, c.stickRadius, 1e-3f);
    c.move(1, {o.x - c.stickRadius * 0.5f, o.y + 10});
    EXPECT_NEAR(c.drive().steer, -0.5f, 1e-3f);
    c.release(1);
    EXPECT_FLOAT_EQ(c.drive().steer, 0);
    EXPECT_FALSE(c.anyHeld());
}

TEST_F(Controls, ChangingModeLetsGoOfEverything) {
    c.setMode(ControlMode::TouchButtons);
    ASSERT_TRUE(c.press(1, centreOf(c.right.rect)));
    ASSERT_TRUE(c.press(2, centreOf(c.gas.rect)));
    c.setMode(ControlMode::Joystick);
    EXPECT_EQ(c.drive(), engine::DriveInput{});
}

// Keys are either down or up; the steer they give eases in and out.
TEST(KeySteering, EasesInFasterWhenSlowAndBackToTheCentre) {
    constexpr float kFrame = 1.0f / 60;
    auto framesToFullLock = [](float kmh) {
        backend::KeySteering k;
        int frames = 0;
        while (k.update(1, kmh, kFrame) < 1.0f && frames < 600) ++frames;
        return frames + 1;
    };
    const int standing = framesToFullLock(0), fast = framesToFullLock(100);
    EXPECT_GT(standing, 5);   // not all at once
    EXPECT_LE(standing, 20);  // about a quarter of a second
    EXPECT_GT(fast, 2 * standing);
    EXPECT_LE(fast, 60);

    backend::KeySteering k;
    for (int i = 0; i < 60; ++i) k.update(-1, 30, kFrame);
    EXPECT_FLOAT_EQ(k.value(), -1);
    // Let go: back to the centre, not beyond; the other key passes the centre.
    const float first = k.update(0, 30, kFrame);
    EXPECT_GT(first, -1);
    EXPECT_LT(first, 0);
    for (int i = 0; i < 60; ++i) k.update(0, 30, kFrame);
    EXPECT_FLOAT_EQ(k.value(), 0);
    for (int i = 0; i < 60; ++i) k.update(-1, 30, kFrame);
    for (int i = 0; i < 120; ++i) k.update(1, 30, kFrame);
    EXPECT_FLOAT_EQ(k.value(), 1);
    // A frame of no time changes nothing.
    EXPECT_FLOAT_EQ(k.update(1, 30, 0), 1);
}

} // namespace
