// The world: destruction at the end of the frame, scene switches with
// survivors, single live components and lookups.

#include <gmock/gmock.h>

#include <random>

#include "platform/engine/render.h"
#include "platform/engine/single_live.h"
#include "platform/engine/ui.h"
#include "unit/engine/probe.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using Destruction = EngineFixture;

// The destroy is asked for in the middle of a frame, from A's second Update, so the object has to
// stay usable for the rest of that frame while lookups already pass over it. C is a child of B and
// is never destroyed by name, which shows that the pending mark covers the whole tree below the
// object.
TEST_F(Destruction, DestroyedObjectLivesToTheEndOfTheFrameButLookupsNoLongerSeeIt) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    b->gameObject().setTag("Enemy");
    Probe* c = spawn("C", true, &b->gameObject());
    // The Ref is taken while B lives, because after the second frame the raw pointers b and c no
    // longer point at anything. Only the Ref and the journal can be asked then.
    engine::Ref<engine::GameObject> bRef(&b->gameObject());
    frames(1);

    std::vector<bool> lookups;
    // One frame has already run, so the next Update is number 2 and the guard lets the callback
    // act there. The answers are stored and checked after the frame. If the callback never ran,
    // the vector would stay empty and fail the match of seven entries.
    a->onUpdate = [&](Probe& self) {
        if (self.updates != 2) return;
        eng.destroy(&b->gameObject());
        // Still there, marked, and no longer found.
        lookups = {b->gameObject().destroyPending(), c->gameObject().destroyPending(), eng.find("B") == nullptr,
                   eng.find("C") == nullptr, eng.find("/B/C") == nullptr, eng.findWithTag("Enemy") == nullptr,
                   eng.findPath("/B") == nullptr};
    };
    frames(1);
    EXPECT_THAT(lookups, ElementsAre(true, true, true, true, true, true, true));
    EXPECT_FALSE(bRef);
    EXPECT_EQ(eng.roots().size(), 1u);
    EXPECT_THAT(journalOf(".OnDestroy"), UnorderedElementsAre("B.OnDestroy", "C.OnDestroy"));
}

// No frame is run here, so both probes still exist throughout and the lookups can skip them only
// because of the pending mark.
TEST_F(Destruction, PendingObjectsAreSkippedByComponentLookups) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    eng.destroy(&a->gameObject());
    EXPECT_EQ(eng.findObjectOfType<Probe>(), b);
    EXPECT_THAT(eng.findObjectsOfType<Probe>(), ElementsAre(b));
    EXPECT_EQ(eng.findComponentByClass("Probe"), b);
    // This passes the component, not its object as in the call for A, so a component marked by
    // itself must be skipped as well.
    eng.destroy(b);
    EXPECT_EQ(eng.findObjectOfType<Probe>(), nullptr);
    EXPECT_THAT(eng.findObjectsOfType<Probe>(), IsEmpty());
}

// The four requests overlap: the object twice, then its component, then a child that already goes
// with its parent. The second frame is there so that a request left over from the first would show
// up as a repeated journal entry.
TEST_F(Destruction, OnDestroyRunsOnceHoweverOftenDestroyIsAsked) {
    Probe* p = spawn("P");
    Probe* kid = spawn("Kid", true, &p->gameObject());
    eng.destroy(&p->gameObject());
    eng.destroy(&p->gameObject());
    eng.destroy(p);
    eng.destroy(&kid->gameObject());
    frames(2);
    EXPECT_THAT(journalOf(".OnDestroy"), UnorderedElementsAre("P.OnDestroy", "Kid.OnDestroy"));
    EXPECT_THAT(journalOf(".OnDisable"), UnorderedElementsAre("P.OnDisable", "Kid.OnDisable"));
}

// An object spawned inactive has had no Awake or OnEnable, so there is nothing for OnDisable or
// OnDestroy to undo and the journal stays empty. The object itself must still leave the root list.
TEST_F(Destruction, ObjectThatNeverWokeGetsNoOnDestroy) {
    Probe* p = spawn("Asleep", false);
    eng.destroy(&p->gameObject());
    frames(1);
    EXPECT_THAT(journal(), IsEmpty());
    EXPECT_TRUE(eng.roots().empty());
}

// B is marked only while A is already being torn down. One frame is run on purpose: if destruction
// took just the requests known at its start, B would still be among the roots afterwards.
TEST_F(Destruction, OnDestroyMayDestroyMoreAndItIsDoneInTheSameFrame) {
    Probe* a = spawn("A");
    Probe* b = spawn("B");
    a->onDestroy = [&](Probe&) { eng.destroy(&b->gameObject()); };
    eng.destroy(&a->gameObject());
    frames(1);
    EXPECT_TRUE(eng.roots().empty());
}

// Replaces scene loading with a builder that makes one root named after the scene, so "Menu" gives
// "MenuRoot". The name "Broken" fails with a message before any object is created.
class Scenes : public EngineFixture {
protected:
    Scenes() {
        eng.setSceneBuilder([this](engine::Engine& e, const std::string& name, std::string& error) {
            // Recorded before the failure branch, so a failed attempt counts too and a repeated
            // one can be noticed.
            built.push_back(name);
            if (name == "Broken") {
                error = "no such file";
                return false;
            }
            e.createObject(name + "Root")->addComponent<Probe>();
            return true;
        });
    }
    std::vector<std::string> built;
};

// The switch is asked for in MenuRoot's Update, and Keeper's LateUpdate, later in the same frame,
// still has to find MenuRoot. Only after that may the old scene go and the new one be built, which
// is the order the journal confirms: MenuRoot is disabled and destroyed before LevelRoot wakes.
TEST_F(Scenes, SceneSwitchAtTheEndOfTheFrameKeepsSurvivors) {
    std::string error;
    ASSERT_TRUE(eng.loadSceneNow("Menu", error)) << error;
    Probe* keeper = spawn("Keeper");
    Probe* inner = spawn("Inner", true, &keeper->gameObject());
    inner->gameObject().setSurviveSceneLoads(true); // marks the whole tree through its root
    frames(1);
    // Drops the entries from spawning and from the first frame, so the exact list at the end
    // covers the switching frame alone.
    journal().clear();

    eng.find("MenuRoot")->getComponent<Probe>()->onUpdate = [&](Probe&) { eng.loadScene("Level"); };
    bool stillMenuDuringTheFrame = false;
    keeper->onLateUpdate = [&](Probe&) { stillMenuDuringTheFrame = eng.find("MenuRoot") != nullptr; };
    frames(1);
    EXPECT_TRUE(stillMenuDuringTheFrame);
    EXPECT_EQ(eng.sceneName(), "Level");
    EXPECT_FALSE(eng.sceneSwitchPending());
    EXPECT_EQ(eng.find("MenuRoot"), nullptr);
    ASSERT_NE(eng.find("LevelRoot"), nullptr);
    EXPECT_EQ(eng.find("Keeper"), &keeper->gameObject());
    EXPECT_EQ(eng.find("Inner"), &inner->gameObject());
    // The survivors were neither disabled nor woken again.
    EXPECT_THAT(journal(), ElementsAre("MenuRoot.Update", "Keeper.Update", "Inner.Update", "MenuRoot.OnDisable",
                                       "MenuRoot.OnDestroy", "LevelRoot.Awake", "LevelRoot.OnEnable"));
}

// The builder's message is kept in sceneLoadError(), while the log line is looked up by the
// scene's name. The second frame shows that a failed request is dropped and not left pending.
TEST_F(Scenes, FailedSceneLoadIsReportedAndLogged) {
    eng.loadScene("Broken");
    frames(1);
    EXPECT_EQ(eng.sceneLoadError(), "no such file");
    EXPECT_TRUE(logged(engine::LogLevel::Error, "Broken"));
    EXPECT_THAT(built, ElementsAre("Broken"));
    frames(1); // one attempt, not one per frame
    EXPECT_THAT(built, ElementsAre("Broken"));
}

using SingleLive = EngineFixture;

using KeeperLive = engine::SingleLive<Keeper, engine::FirstClaimWins>;

// The component is made first and added afterwards, because adding it to an active object wakes it
// at once and serial has to be set by then. The object owns the component, so the returned pointer
// is good only while that object lives.
Keeper* addKeeper(engine::Engine& e, const std::string& name, int serial) {
    engine::GameObject* o = e.createObject(name);
    auto k = std::make_shared<Keeper>();
    k->serial = serial;
    o->addComponent(k);
    return k.get();
}

TEST_F(SingleLive, FirstBecomesCurrentAndSurvivesLaterCopiesDestroyTheirObject) {
    eng.setSceneBuilder([](engine::Engine& e, const std::string&, std::string&) {
        addKeeper(e, "SceneKeeper", 2); // every scene brings its own copy
        return true;
    });
    Keeper* first = addKeeper(eng, "FirstKeeper", 1);
    // No frame has run yet, so the claim must have been made while the component was being added.
    EXPECT_TRUE(first->claimed);
    EXPECT_TRUE(first->gameObject().surviveSceneLoads());
    EXPECT_EQ(KeeperLive::instance(eng), first);

    eng.loadScene("Next");
    frames(1); // the copy is woken by the load and gone by the end of the same frame
    EXPECT_EQ(eng.find("SceneKeeper"), nullptr);
    EXPECT_EQ(eng.roots().size(), 1u);
    EXPECT_EQ(KeeperLive::instance(eng), first);
    EXPECT_EQ(eng.find("FirstKeeper"), &first->gameObject());
}

// Covers the case where nobody holds the claim and instance() has to search for a component
// itself. With no Keeper in the world it returns null.
TEST_F(SingleLive, InstanceAdoptsTheFirstFoundAndMarksItToSurvive) {
    EXPECT_EQ(KeeperLive::instance(eng), nullptr);

    engine::GameObject* off = eng.createObject("Off");
    off->setActive(false);
    off->addComponent<Keeper>(); // never woken: not a candidate
    Keeper* k = addKeeper(eng, "K", 7);
    KeeperLive::reset(eng); // as if nothing had claimed yet
    // The flag is cleared along with the claim, so finding it set further down proves that
    // instance() set it and not the earlier claim.
    k->gameObject().setSurviveSceneLoads(false);

    EXPECT_EQ(KeeperLive::instance(eng), k);
    EXPECT_TRUE(k->gameObject().surviveSceneLoads());
    EXPECT_TRUE(KeeperLive::isCurrent(k));
}

// The claim is given up in two stages. Right after destroy() the old Keeper is no longer returned
// although it still exists, and after the frame a new copy can claim the place.
TEST_F(SingleLive, DestroyedCurrentMakesRoomForTheNextCopy) {
    Keeper* first = addKeeper(eng, "First", 1);
    eng.destroy(&first->gameObject());
    EXPECT_EQ(KeeperLive::instance(eng), nullptr); // pending destroy is gone already
    frames(1);
    Keeper* second = addKeeper(eng, "Second", 2);
    EXPECT_TRUE(second->claimed);
    EXPECT_EQ(KeeperLive::instance(eng), second);
}

// Creation order matters here, since lookups return the first match in hierarchy order: Garage
// comes before Street, and Bay before its sibling Van. Five objects carry a Probe, the one on
// Street's Van being a SubProbe, while Street itself has none.
class Lookups : public EngineFixture {
protected:
    // /Garage (tag Base)
    //   /Bay     (inactive)
    //     /Truck (tag Vehicle)
    //   /Van     (tag Vehicle)
    // /Street
    //   /Van     (tag Vehicle, SubProbe)
    void SetUp() override {
        garage = spawn("Garage");
        garage->gameObject().setTag("Base");
        bay = spawn("Bay", false, &garage->gameObject());
        // Truck is active by its own switch and is hidden only by Bay above it, which separates
        // being active from being active in the hierarchy.
        truck = spawn("Truck", true, &bay->gameObject());
        truck->gameObject().setTag("Vehicle");
        garageVan = spawn("Van", true, &garage->gameObject());
        garageVan->gameObject().setTag("Vehicle");
        engine::GameObject* street = eng.createObject("Street");
        streetVan = eng.createObject("Van", street);
        streetVan->setTag("Vehicle");
        streetVan->addComponent<SubProbe>();
    }
    Probe* garage = nullptr;
    Probe* bay = nullptr;
    Probe* truck = nullptr;
    Probe* garageVan = nullptr;
    engine::GameObject* streetVan = nullptr;
};

// Two objects are named "Van", so the bare name gives Garage's and a path is needed to reach the
// other. A path is found with or without its leading slash.
TEST_F(Lookups, FindByNameOrPathSeesActiveObjectsOnly) {
    EXPECT_EQ(eng.find("Van"), &garageVan->gameObject()); // first in hierarchy order
    EXPECT_EQ(eng.find("/Street/Van"), streetVan);
    EXPECT_EQ(eng.find("Garage/Van"), &garageVan->gameObject());
    EXPECT_EQ(eng.find("Bay"), nullptr);
    EXPECT_EQ(eng.find("Truck"), nullptr);
    EXPECT_EQ(eng.find("/Garage/Bay/Truck"), nullptr);
    EXPECT_EQ(eng.find("/Garage/Nothing"), nullptr);
    EXPECT_EQ(eng.find(""), nullptr);
    // The path lookup for loading includes inactive objects.
    EXPECT_EQ(eng.findPath("/Garage/Bay/Truck"), &truck->gameObject());
}

// Three objects have the tag "Vehicle". Truck comes first in hierarchy order, so a lookup that
// ignored activity would return it and not Garage's Van.
TEST_F(Lookups, FindWithTagSeesActiveObjectsOnly) {
    EXPECT_EQ(eng.findWithTag("Vehicle"), &garageVan->gameObject());
    EXPECT_THAT(eng.findAllWithTag("Vehicle"), ElementsAre(&garageVan->gameObject(), streetVan));
    EXPECT_EQ(eng.findWithTag("Base"), &garage->gameObject());
    EXPECT_EQ(eng.findWithTag("Nobody"), nullptr);
}

// Inactive children keep their place in the numbering: Bay is child 0 and Van child 1, and an
// index past the end gives null. A name is matched one level at a time, so "Bay/Truck" is found
// from Garage while "Truck" is not.
TEST_F(Lookups, ChildLookupsIncludeInactiveChildren) {
    engine::GameObject& g = garage->gameObject();
    EXPECT_EQ(g.findChild("Bay"), &bay->gameObject());
    EXPECT_EQ(g.findChild("Bay/Truck"), &truck->gameObject());
    EXPECT_EQ(g.child(0), &bay->gameObject());
    EXPECT_EQ(g.child(1), &garageVan->gameObject());
    EXPECT_EQ(g.child(2), nullptr);
    EXPECT_EQ(g.findChild("Truck"), nullptr); // direct children only
    EXPECT_EQ(truck->gameObject().path(), "/Garage/Bay/Truck");
    EXPECT_EQ(garageVan->gameObject().siblingIndex(), 1u);
}

TEST_F(Lookups, ComponentOfClassAmongActiveObjectsIncludingSubclasses) {
    EXPECT_EQ(eng.findObjectOfType<Probe>(), garage);
    EXPECT_EQ(eng.findObjectOfType<SubProbe>(), streetVan->getComponent<SubProbe>());
    EXPECT_THAT(eng.findObjectsOfType<Probe>(),
                ElementsAre(garage, garageVan, static_cast<Probe*>(streetVan->getComponent<SubProbe>())));
    // With true the inactive ones count too: Garage, Bay, Truck and both Vans make 5, against 3
    // without it.
    EXPECT_EQ(eng.findObjectsOfType<Probe>(true).size(), 5u);
    EXPECT_EQ(eng.findComponentByClass("SubProbe"), streetVan->getComponent<SubProbe>());
    EXPECT_EQ(eng.findComponentByClass("Probe"), garage);
    EXPECT_EQ(eng.findComponentByClass("Lorry"), nullptr);

    // Switching Garage off hides everything below it as well, so Street's Van holds the only Probe
    // still found.
    garage->gameObject().setActive(false);
    EXPECT_EQ(eng.findObjectOfType<Probe>(), streetVan->getComponent<SubProbe>());
    EXPECT_EQ(eng.findObjectOfType<Probe>(true), garage);
    // By name, a registered class matches its subclasses as well.
    engine::registerClasses<Probe, SubProbe>();
    EXPECT_EQ(eng.findComponentByClass("Probe"), streetVan->getComponent<SubProbe>());
}

// Moving under inactive Bay disables Van once, and becoming a root enables it again. The exact
// journal match would catch a second OnDisable on the way back.
TEST_F(Lookups, ReparentingUnderAnInactiveParentDeactivatesAndBack) {
    engine::GameObject& van = garageVan->gameObject();
    van.setParent(&bay->gameObject());
    EXPECT_FALSE(van.activeInHierarchy());
    EXPECT_EQ(eng.find("Van"), streetVan);
    van.setParent(nullptr);
    EXPECT_TRUE(van.activeInHierarchy());
    EXPECT_EQ(eng.find("/Van"), &van);
    EXPECT_THAT(journalOf("Van.OnDisable"), ElementsAre("Van.OnDisable"));
}

// The active camera and the canvases come from lists the components keep as
// they are enabled and disabled; they must always read as a walk of the
// scene would, whatever is switched, moved or destroyed.
TEST_F(EngineFixture, CamerasAndCanvasesFoundWithoutAWalkMatchAWalkOfTheScene) {
    // The fixed seed makes a failing step repeat on the next run. Plain modulo is used because the
    // library distributions may give different numbers on different platforms. The argument n must
    // not be 0, so callers check for an empty list first.
    std::mt19937 rng(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    std::vector<engine::Ref<engine::GameObject>> objects;
    // Objects are held by Ref because many are destroyed along the way, and a Ref to a dead one
    // reads as null. Pending ones are left out so that no step works on an object already on its
    // way out.
    auto liveObjects = [&] {
        std::vector<engine::GameObject*> out;
        for (auto& r : objects)
            if (auto* o = r.get(); o && !o->destroyPending()) out.push_back(o);
        return out;
    };
    auto walkCamera = [&]() -> engine::Camera* {
        engine::Camera* best = nullptr;
        // The strict comparison keeps the first camera in hierarchy order when depths are equal:
        // depths 1, 2, 2 give the second one. Depths are drawn from 0 to 2, so ties come up often.
        // enabled() is asked separately because a camera can be switched off while its object
        // stays active.
        for (engine::Camera* c : eng.findObjectsOfType<engine::Camera>())
            if (c->enabled() && (!best || c->depth > best->depth)) best = c;
        return best;
    };
    auto walkCanvases = [&] {
        std::vector<engine::Canvas*> out;
        for (engine::Canvas* c : eng.findObjectsOfType<engine::Canvas>())
            if (c->enabled()) out.push_back(c);
        return out;
    };
    for (int step = 0; step < 3000; ++step) {
        const auto live = liveObjects();
        const int op = live.empty() ? 0 : static_cast<int>(pick(7));
        // With fewer than four live objects a new one is made whatever op says, so destruction
        // can't leave the later steps without a tree to change.
        if (op == 0 || live.size() < 4) {
            engine::GameObject* parent = live.empty() || pick(3) == 0 ? nullptr : live[pick(live.size())];
            engine::GameObject* o = eng.createObject("O" + std::to_string(step), parent);
            if (pick(2)) o->addComponent<engine::Camera>()->depth = static_cast<float>(pick(3));
            if (pick(2)) o->addComponent<engine::Canvas>();
            objects.emplace_back(o);
        } else {
            engine::GameObject* o = live[pick(live.size())];
            switch (op) {
            case 1: o->setActive(!o->activeSelf()); break;
            case 2:
                if (auto* c = o->getComponent<engine::Camera>()) c->setEnabled(!c->enabled());
                break;
            case 3:
                if (auto* c = o->getComponent<engine::Canvas>()) c->setEnabled(!c->enabled());
                break;
            case 4: {
                engine::GameObject* to = pick(4) == 0 ? nullptr : live[pick(live.size())];
                bool cycle = false;
                // Walks from the new parent up to its root. If o is met on the way, or is the new
                // parent itself, the move would close a loop, so it is skipped.
                for (auto* p = to; p; p = p->parent()) cycle = cycle || p == o;
                if (!cycle) o->setParent(to);
                break;
            }
            case 5:
                // Depth changes here without any enabling or disabling, so active() can't rely on
                // an order fixed at those moments.
                if (auto* c = o->getComponent<engine::Camera>()) c->depth = static_cast<float>(pick(3));
                break;
            case 6:
                // One time in three the whole object goes. Otherwise, if it has a camera, a coin
                // toss decides whether only that component is destroyed and the object stays.
                if (pick(3) == 0) eng.destroy(o);
                else if (auto* c = o->getComponent<engine::Camera>(); c && pick(2)) eng.destroy(c);
                break;
            }
        }
        // On the four steps between these frames, destroyed objects are still pending, so the
        // comparison also covers components that exist but must no longer count.
        if (step % 5 == 0) frames(1); // what was destroyed goes
        ASSERT_EQ(engine::Camera::active(eng), walkCamera()) << "step " << step;
        ASSERT_EQ(engine::Canvas::enabledCanvases(eng), walkCanvases()) << "step " << step;
    }
}

} // namespace
} // namespace enginetest
