/*
 * Drives ProgressManager through simulated time and checks the fill, the colour, the stars and the
 * end event. makeBar() builds an object with an image, a counter and the bar, and hands it to the
 * Harness. The first frame then runs Start, and from there the fill moves once a second by
 * 1/timeSeconds. The end event reaches the counter through a method bound by name, and the game
 * state comes from a GameManager that only one test adds.
 */
#include "gameplay/progress_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.h"
#include "platform/engine/reflection.h"
#include "platform/engine/ui.h"
#include "platform/tween/tween.h"
#include "unit/extras/extras_harness.h"

namespace {

using engine::Color;

const Color kSafe{0, 1, 0, 1};
const Color kWarn{1, 1, 0, 1};
const Color kDanger{1, 0, 0, 1};

// Counts the calls of its method "Ended", bound through onProgressEnded.
class EndCounter : public engine::Component {
    CONVOY_COMPONENT(EndCounter)
public:
    int ended = 0;
    void Ended() { ++ended; }
};
// Makes the method known by name, which the binding in makeBar() looks up. The class is registered
// there before anything is bound.
CONVOY_REFLECT(EndCounter) { r.method("Ended", &EndCounter::Ended); }

// The pointers refer to components of an object the Harness has adopted, so they must not be used
// after it is gone.
struct Bar {
    ProgressManager* bar;
    engine::Image* image;
    EndCounter* counter;
};

// The limits and colours are set before adopt(), since the bar's Awake runs inside it. The event
// is bound afterwards but before the first frame, so it is in place when Start runs.
Bar makeBar(extrastest::Harness& h, ProgressType type, float seconds, float startFill, float warn = 0.5f,
            float danger = 0.25f) {
    engine::registerClasses<EndCounter>();
    auto obj = std::make_shared<engine::GameObject>("Bar");
    auto* image = obj->addComponent<engine::Image>();
    image->fillMethod = engine::FillMethod::Horizontal;
    image->setFillAmount(startFill);
    auto* counter = obj->addComponent<EndCounter>();
    auto* bar = obj->addComponent<ProgressManager>();
    bar->type = type;
    bar->timeSeconds = seconds;
    bar->warnLimit = warn;
    bar->dangerLimit = danger;
    bar->safeColor = kSafe;
    bar->warnColor = kWarn;
    bar->dangerColor = kDanger;
    h.adopt(obj);
    bar->onProgressEnded.push_back(engine::bindMethod(*obj, "Ended", nullptr));
    return {bar, image, counter};
}

// What the bar shows half-way between two of its 1-second steps.
struct Sample {
    // Times must rise within a case, because the test runs only the difference from the previous
    // sample. Half seconds keep each look well away from the moment a step lands.
    double at; // seconds since the bar's first frame
    float fill;
    Color color;
    int ended;
};

struct BarCase {
    std::string name;
    ProgressType type;
    float seconds;
    float startFill;
    std::vector<Sample> samples;
};
// Without this, gtest would print the raw bytes of the struct when a case fails.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ProgressBar : public ::testing::TestWithParam<BarCase> {};

// Each limit belongs to the better side: at 0.5 a draining bar is still safe and at 0.25 only
// warned. The step that reaches 0 keeps the colour of the one before, so the 4-second bar ends in
// the warning colour and never shows danger. The last sample of each case comes seconds after the
// stop, to catch an event fired again or a fill that still moves.
TEST_P(ProgressBar, StepsColoursAndEndEventFollowTheFill) {
    const BarCase& c = GetParam();
    extrastest::Harness h;
    Bar b = makeBar(h, c.type, c.seconds, c.startFill);
    h.frame(); // first frame: Start
    double now = 0;
    for (const Sample& s : c.samples) {
        h.run(s.at - now);
        now = s.at;
        SCOPED_TRACE("at " + std::to_string(s.at) + " s");
        EXPECT_NEAR(b.image->fillAmount(), s.fill, 1e-5f);
        EXPECT_EQ(b.image->color, s.color);
        EXPECT_EQ(b.counter->ended, s.ended);
    }
    // Once stopped, nothing more is scheduled on the bar's object.
    EXPECT_EQ(tween::count(b.bar->gameObject()), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressBar,
    ::testing::Values(
        // 4 steps of 0.25; the bar ends on the 4th and fires once.
        BarCase{"DrainOver4s", ProgressType::FILLOUT, 4, 1,
                {{0.5, 1, kSafe, 0}, {1.5, 0.75f, kSafe, 0}, {2.5, 0.5f, kSafe, 0}, {3.5, 0.25f, kWarn, 0},
                 {4.5, 0, kWarn, 1}, {9.5, 0, kWarn, 1}}},
        // 1, 0.6, 0.2, then 0 (held in range) after 3 steps.
        BarCase{"DrainOver2_5s", ProgressType::FILLOUT, 2.5f, 1,
                {{0.5, 1, kSafe, 0}, {1.5, 0.6f, kSafe, 0}, {2.5, 0.2f, kDanger, 0}, {3.5, 0, kDanger, 1},
                 {6.5, 0, kDanger, 1}}},
        // An empty draining bar stops on its first frame, without the event.
        BarCase{"DrainStartingEmpty", ProgressType::FILLOUT, 4, 0, {{0.5, 0, kSafe, 0}, {5.5, 0, kSafe, 0}}},
        // Danger below 0.25, warning below 0.5, and the warning colour stays
        // after 0.5; a full bar stops without the event.
        BarCase{"FillFromEmpty", ProgressType::FILLIN, 4, 0,
                {{0.5, 0, kDanger, 0}, {1.5, 0.25f, kWarn, 0}, {2.5, 0.5f, kWarn, 0}, {3.5, 0.75f, kWarn, 0},
                 {4.5, 1, kWarn, 0}, {8.5, 1, kWarn, 0}}}),
    [](const auto& info) { return info.param.name; });

// No frame is run, so the rating depends only on the fill set by hand. Below 0.25 gives 1 star,
// below 0.5 gives 2, and anything from 0.5 up gives 3.
TEST(ProgressBarStars, RateTheFillAgainstBothLimits) {
    struct Case {
        float fill;
        int stars;
    };
    extrastest::Harness h;
    Bar b = makeBar(h, ProgressType::FILLOUT, 1000, 1);
    for (const Case& c : {Case{0.2f, 1}, Case{0.24f, 1}, Case{0.25f, 2}, Case{0.4f, 2}, Case{0.5f, 3}, Case{1, 3}}) {
        b.image->setFillAmount(c.fill);
        EXPECT_EQ(b.bar->GetStarsStatusByProgress(), c.stars) << "fill " << c.fill;
    }
}

// Ten seconds make each step 0.1. The steps at 1 and 2 s bring the fill to 0.8, those at 3, 4 and
// 5 s fall in the pause and change nothing, and those at 6 and 7 s bring it to 0.6. The game ends
// at 7.5 s, the step at 8 s still takes it to 0.5, and then no more are scheduled.
TEST(ProgressBarGameState, PauseHoldsTheFillAndTheEndStopsTheSteps) {
    extrastest::Harness h;
    auto gmObject = std::make_shared<engine::GameObject>("GameManager");
    gmObject->addComponent<GameManager>();
    h.adopt(gmObject);
    Bar b = makeBar(h, ProgressType::FILLOUT, 10, 1);
    h.frame();
    h.run(2.5);
    EXPECT_NEAR(b.image->fillAmount(), 0.8f, 1e-5f);

    GameManager::instance(h.eng())->isGamePaused = true;
    h.run(3);
    EXPECT_NEAR(b.image->fillAmount(), 0.8f, 1e-5f) << "paused: the steps go on, the fill stays";
    GameManager::instance(h.eng())->isGamePaused = false;
    h.run(2);
    EXPECT_NEAR(b.image->fillAmount(), 0.6f, 1e-5f);

    GameManager::instance(h.eng())->isGameEnded = true;
    h.run(5);
    EXPECT_NEAR(b.image->fillAmount(), 0.5f, 1e-5f) << "the step under way when the game ended still lands";
    EXPECT_EQ(tween::count(b.bar->gameObject()), 0u);
    EXPECT_EQ(b.counter->ended, 0);
}

// A time of 0 gives no usable step size. The message must appear exactly once over three seconds
// of frames, and the fill and the end event stay untouched.
TEST(ProgressBarSetup, ABarWithoutTimeSaysSoAndStaysIdle) {
    extrastest::Harness h;
    Bar b = makeBar(h, ProgressType::FILLOUT, 0, 1);
    h.frame();
    h.run(3);
    EXPECT_EQ(b.image->fillAmount(), 1.0f);
    EXPECT_EQ(b.counter->ended, 0);
    EXPECT_EQ(h.count("timeSeconds must be above 0"), 1u);
}

} // namespace
