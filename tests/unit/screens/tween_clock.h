#pragma once

// A small world with tweens installed, driven in frames of 1/64 s (exact in
// binary, so times add up exactly), with the checks the tween tests share.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/engine/engine.h"
#include "platform/tween/tween.h"

namespace tweentest {

constexpr double kDt = 1.0 / 64.0;

class TweenClock : public ::testing::Test {
protected:
    engine::GameObject* make(const std::string& name, engine::GameObject* parent = nullptr) {
        return eng.createObject(name, parent);
    }
    double now() const { return eng.time().time; }
    void frames(int n) {
        for (int i = 0; i < n; ++i) eng.frame(kDt);
    }
    // Runs whole frames until game time reaches `t` (seconds).
    void runUntil(double t) {
        while (now() < t - 1e-9) eng.frame(kDt);
    }
    void runFor(double s) { runUntil(now() + s); }
    bool logged(engine::LogLevel level) {
        for (const auto& l : eng.log().lines())
            if (l.level == level) return true;
        return false;
    }

    engine::Engine eng;
    std::shared_ptr<tween::TweenEngine> tw = tween::install(eng);
};

inline void expectVec(const engine::Vec3& got, const engine::Vec3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Same orientation (a quaternion and its negation are one rotation).
inline void expectRotation(const engine::Quat& got, const engine::Vec3& wantEuler, float tol = 2e-6f) {
    const engine::Quat w = engine::Quat::fromEuler(wantEuler);
    const float d = got.x * w.x + got.y * w.y + got.z * w.z + got.w * w.w;
    EXPECT_NEAR(std::fabs(d), 1.0f, tol) << "want euler (" << wantEuler.x << ", " << wantEuler.y << ", "
                                         << wantEuler.z << "), got (" << got.toEuler().x << ", "
                                         << got.toEuler().y << ", " << got.toEuler().z << ")";
}

} // namespace tweentest
