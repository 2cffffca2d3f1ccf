// The sound manager: which clip each purpose plays and where, missing clips,
// overlapping one-shots, and the one manager that serves the whole run.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/single_live.h"
#include "services/sound_manager.h"

namespace {

using engine::GameObject;

// Tests here never listen for sound: they read the calls that the headless audio recorded through
// heard(), and the engine's log through complained().
class Sounds : public ::testing::Test {
protected:
    // A manager object as scenes hold it: an audio source and the manager.
    // With a prefix, every clip is set and named "<prefix>-<purpose>".
    static SoundManager* addManager(engine::Engine& e, const std::string& name, const std::string& prefix) {
        GameObject* o = e.createObject(name);
        o->addComponent<engine::AudioSource>();
        auto* m = o->addComponent<SoundManager>();
        // An empty prefix leaves all five clips unset, which gives the tests a manager that has
        // nothing to play.
        if (!prefix.empty()) {
            const auto clip = [&](const char* purpose) {
                // The 1.5 is the length that the overlap test compares its two start times with,
                // so change both together.
                return std::make_shared<engine::AudioClip>(prefix + "-" + purpose, 1.5);
            };
            m->buttonClick = clip("click");
            m->success = clip("success");
            m->failure = clip("failure");
            m->popupSound = clip("popup");
            m->GateOpenSound = clip("gate");
        }
        return m;
    }
    // "<object path> <clip>" of every call, with the kind when it is not a one-shot.
    std::vector<std::string> heard() const {
        std::vector<std::string> out;
        // A one-shot gives "/SoundManager title-click", while another kind of call adds its name
        // at the end. Expecting the bare text therefore checks the kind as well.
        for (const auto& c : audio->calls())
            out.push_back(c.objectPath + " " + c.clip +
                          (c.kind == engine::AudioCallKind::OneShot ? "" : std::string(" ") +
                                                                               engine::audioCallKindName(c.kind)));
        return out;
    }
    bool complained() {
        for (const auto& l : eng.log().lines())
            if (l.level != engine::LogLevel::Info) return true;
        return false;
    }

    engine::Engine eng;
    // Taken from eng, so eng must stay declared above it: members are initialised in declaration
    // order.
    engine::HeadlessAudio* audio = engine::headlessAudio(eng);
};

// Ties the clip suffix that addManager gives to the request that should play it. The two spellings
// have to stay equal.
struct Purpose {
    const char* clip;
    std::function<void(engine::Engine&)> ask;
};
const std::vector<Purpose>& purposes() {
    static const std::vector<Purpose> p = {
        {"click", [](engine::Engine& e) { sounds::click(e); }},     {"success", [](engine::Engine& e) { sounds::success(e); }},
        {"failure", [](engine::Engine& e) { sounds::failure(e); }}, {"popup", [](engine::Engine& e) { sounds::popup(e); }},
        {"gate", [](engine::Engine& e) { sounds::gateOpen(e); }},
    };
    return p;
}

TEST_F(Sounds, EachPurposePlaysItsOwnClipOnceOnTheManagersSource) {
    addManager(eng, "SoundManager", "title");
    eng.frame(0.02);
    for (const Purpose& p : purposes()) {
        SCOPED_TRACE(p.clip);
        // Dropping earlier calls leaves one purpose's call in the record, so a wrong clip or a
        // second play breaks the exact comparison.
        audio->clear();
        p.ask(eng);
        EXPECT_EQ(heard(), std::vector<std::string>{"/SoundManager title-" + std::string(p.clip)});
    }
    EXPECT_FALSE(complained());
}

TEST_F(Sounds, MissingClipOrMissingManagerIsSilentlySkipped) {
    // The requests run twice: first with no manager at all, then with one whose clips are unset.
    // Neither may record a call or log above Info.
    for (const Purpose& p : purposes()) p.ask(eng); // no manager anywhere
    SoundManager* m = addManager(eng, "SoundManager", "");
    eng.frame(0.02);
    for (const Purpose& p : purposes()) p.ask(eng);
    m->PlayButtonClickSound();
    m->SetBackgroundMusicVolume(0.5f); // no music source either
    EXPECT_TRUE(heard().empty());
    EXPECT_FALSE(complained());
}

TEST_F(Sounds, GateOpeningTwiceInQuickSuccessionPlaysTwoOverlappingCopies) {
    addManager(eng, "SoundManager", "mission");
    eng.frame(0.02);
    audio->clear();
    sounds::gateOpen(eng);
    // Puts the second request a short step after the first, well inside the clip's 1.5.
    eng.frame(0.05);
    sounds::gateOpen(eng);
    // Two one-shots, neither replacing nor stopping the other.
    EXPECT_EQ(heard(), (std::vector<std::string>{"/SoundManager mission-gate", "/SoundManager mission-gate"}));
    // Stops the test before the indexing below if a call is absent.
    ASSERT_EQ(audio->calls().size(), 2u);
    EXPECT_LT(audio->calls()[1].time - audio->calls()[0].time, 1.5); // the first is still sounding
}

TEST_F(Sounds, ALaterScenesManagerDestroysItselfAndTheFirstClipsKeepPlaying) {
    // Both scenes bring a manager of the same name. Its clips carry the scene's name, so
    // "Title-click" or "Mission-click" tells which manager answered.
    eng.setSceneBuilder([](engine::Engine& e, const std::string& scene, std::string&) {
        addManager(e, "SoundManager", scene);
        e.createObject(scene + "Ground");
        return true;
    });
    std::string error;
    ASSERT_TRUE(eng.loadSceneNow("Title", error)) << error;
    eng.frame(0.02);
    SoundManager* first = SoundManager::instance(eng);
    ASSERT_NE(first, nullptr);

    eng.loadScene("Mission");
    eng.frame(0.02);
    eng.frame(0.02);
    ASSERT_EQ(eng.sceneName(), "Mission");
    // The ground is made after the manager, so finding it shows that the builder ran to its end
    // for the new scene. Without this, a load that never happened would also leave one manager.
    ASSERT_NE(eng.find("MissionGround"), nullptr);
    EXPECT_EQ(eng.findObjectsOfType<SoundManager>(), std::vector<SoundManager*>{first});
    EXPECT_EQ(SoundManager::instance(eng), first);
    audio->clear();
    sounds::click(eng);
    sounds::gateOpen(eng);
    EXPECT_EQ(heard(), (std::vector<std::string>{"/SoundManager Title-click", "/SoundManager Title-gate"}));
}

TEST_F(Sounds, InstanceAdoptsTheFirstFoundWhichThenSurvivesSceneLoads) {
    eng.setSceneBuilder([](engine::Engine& e, const std::string& scene, std::string&) {
        e.createObject(scene + "Ground");
        return true;
    });
    SoundManager* m = addManager(eng, "SoundManager", "menu");
    engine::SingleLive<SoundManager, engine::FirstClaimWins>::reset(eng); // as if none had been made current
    // Cleared by hand so that the true seen below can come only from the instance() call.
    m->gameObject().setSurviveSceneLoads(false);

    EXPECT_EQ(SoundManager::instance(eng), m);
    EXPECT_TRUE(m->gameObject().surviveSceneLoads());
    std::string error;
    // This builder makes no manager, so a sound after the load must come from the adopted one.
    ASSERT_TRUE(eng.loadSceneNow("Mission", error)) << error;
    eng.frame(0.02);
    sounds::success(eng);
    EXPECT_EQ(heard(), std::vector<std::string>{"/SoundManager menu-success"});
}

TEST_F(Sounds, MusicSettersPassTheValueThrough) {
    SoundManager* m = addManager(eng, "SoundManager", "");
    auto* music = eng.createObject("Music")->addComponent<engine::AudioSource>();
    m->backgroundLoop = engine::Ref<engine::AudioSource>(music);
    m->SetBackgroundMusicVolume(0.25f);
    m->SetBackgroundMusicPitch(1.7f);
    // Exact equality holds because the same float is stored and read back. A setter that limited
    // pitch to 1 would fail on 1.7.
    EXPECT_EQ(music->volume, 0.25f);
    EXPECT_EQ(music->pitch, 1.7f);
}

} // namespace
