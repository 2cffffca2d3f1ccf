// Component callbacks: which ones run, in what order, and when.

#include <gmock/gmock.h>

#include "unit/engine/probe.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Lifecycle = EngineFixture;

TEST_F(Lifecycle, CallbacksFollowTheObjectThroughItsLife) {
    Probe* a = spawn("A");
    frames(2);
    a->gameObject().setActive(false);
    frames(1); // inactive: no Update
    a->gameObject().setActive(true);
    // The object is destroyed in the Update that follows reactivation, so only one of the three
    // frames below adds an Update. The journal also shows that switching back on repeats OnEnable
    // but neither Awake nor Start.
    a->onUpdate = [this](Probe& p) { eng.destroy(&p.gameObject()); };
    frames(3);
    EXPECT_THAT(journal(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.Update", "A.OnDisable",
                                       "A.OnEnable", "A.Update", "A.OnDisable", "A.OnDestroy"));
}

// B's Awake and OnEnable run inside setActive(), in the middle of A's Update. Its Start waits for
// the next frame, where it comes before any Update, so B misses the Update of the frame in which
// it was activated.
TEST_F(Lifecycle, ObjectActivatedMidFrameStartsBeforeItsFirstUpdate) {
    Probe* a = spawn("A");
    Probe* b = spawn("B", false);
    a->onUpdate = [b](Probe& self) {
        if (self.updates == 1) b->gameObject().setActive(true);
    };
    frames(2);
    EXPECT_THAT(journal(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "B.Awake", "B.OnEnable",
                                       "B.Start", "A.Update", "B.Update"));
}

TEST_F(Lifecycle, ComponentOnInactiveObjectWaitsForActivation) {
    engine::GameObject* parent = eng.createObject("P");
    parent->setActive(false);
    // Adding a component to an inactive object runs no callback, not even Awake.
    Probe* p = parent->addComponent<Probe>();
    Probe* c = spawn("C", true, parent); // active itself, inactive in the hierarchy
    frames(2);
    EXPECT_THAT(journal(), IsEmpty());
    EXPECT_FALSE(c->gameObject().activeInHierarchy());
    EXPECT_FALSE(p->awake());

    parent->setActive(true);
    frames(1);
    // Waking goes object by object, parent first, with Awake and OnEnable paired. Start then runs
    // for both probes before either gets its Update.
    EXPECT_THAT(journal(), ElementsAre("P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable", "P.Start", "C.Start",
                                       "P.Update", "C.Update"));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesItsChildrenAndReactivationDoesNotAwakeAgain) {
    Probe* p = spawn("P");
    Probe* c = spawn("C", true, &p->gameObject());
    frames(1);
    journal().clear();

    p->gameObject().setActive(false);
    // The child keeps its own active flag, which is why it comes back together with the parent.
    EXPECT_TRUE(c->gameObject().activeSelf());
    EXPECT_FALSE(c->gameObject().activeInHierarchy());
    // A frame spent inactive must leave no entry between the OnDisable and OnEnable pairs.
    frames(1);
    p->gameObject().setActive(true);
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("P.OnDisable", "C.OnDisable", "P.OnEnable", "C.OnEnable", "P.Update",
                                       "C.Update"));
}

TEST_F(Lifecycle, DisabledComponentIsAwokenButNotEnabledUntilSwitchedOn) {
    engine::GameObject* o = eng.createObject("D");
    // Built by hand so that it is disabled before it joins the object; addComponent<Probe>() on an
    // active object would have woken and enabled it at once.
    auto probe = std::make_shared<Probe>();
    probe->setEnabled(false);
    o->addComponent(probe);
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("D.Awake"));

    probe->setEnabled(true);
    frames(1);
    // Disabling the component brings OnDisable just as deactivating its object does, and the
    // following frame adds no Update.
    probe->setEnabled(false);
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("D.Awake", "D.OnEnable", "D.Start", "D.Update", "D.OnDisable"));
}

TEST_F(Lifecycle, AwakeThatDeactivatesItsOwnObjectSkipsOnEnable) {
    engine::GameObject* o = eng.createObject("S");
    auto probe = std::make_shared<Probe>();
    // The hook has to be in place before addComponent(), because Awake runs inside that call.
    probe->onAwake = [](Probe& p) { p.gameObject().setActive(false); };
    o->addComponent(probe);
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("S.Awake"));
    // Awake is already spent, so this activation starts with the OnEnable that was skipped,
    // followed by the first Start.
    o->setActive(true);
    frames(1);
    EXPECT_THAT(journal(), ElementsAre("S.Awake", "S.OnEnable", "S.Start", "S.Update"));
}

// Objects joined without an engine stay silent until adopt(). The whole tree is attached by then,
// so the root's Awake can already find its child.
TEST_F(Lifecycle, TreeBuiltOffWorldWakesWhenAdoptedWithItsPartsInPlace) {
    auto root = std::make_shared<engine::GameObject>("Root");
    auto rootProbe = std::make_shared<Probe>();
    root->addComponent(rootProbe);
    auto kid = std::make_shared<engine::GameObject>("Kid");
    kid->addComponent<Probe>();
    kid->setParent(root.get(), false);
    auto sleeper = std::make_shared<engine::GameObject>("Sleeper");
    sleeper->setActive(false);
    sleeper->addComponent<Probe>();
    sleeper->setParent(root.get(), false);
    EXPECT_THAT(journal(), IsEmpty());

    bool sawKid = false;
    rootProbe->onAwake = [&](Probe& p) { sawKid = p.gameObject().findChild("Kid") != nullptr; };
    eng.adopt(root);
    EXPECT_TRUE(sawKid);
    // Sleeper was inactive when adopted and has no entry; it keeps its Awake for a later
    // activation.
    EXPECT_THAT(journal(), ElementsAre("Root.Awake", "Root.OnEnable", "Kid.Awake", "Kid.OnEnable"));
}

TEST_F(Lifecycle, DestroyedComponentLeavesItsObjectBehind) {
    Probe* p = spawn("O");
    frames(1);
    // Taken before the destroy, since the object stays valid after its component has gone.
    engine::GameObject& o = p->gameObject();
    eng.destroy(p);
    EXPECT_EQ(o.getComponent<Probe>(), nullptr); // gone for lookups at once
    EXPECT_EQ(o.components().size(), 1u);        // removed at the end of the frame
    frames(1);
    EXPECT_TRUE(o.components().empty());
    EXPECT_EQ(eng.find("O"), &o);
    EXPECT_THAT(journal(), ElementsAre("O.Awake", "O.OnEnable", "O.Start", "O.Update", "O.OnDisable", "O.OnDestroy"));
}

TEST_F(Lifecycle, QuitReachesEveryComponentOnce) {
    spawn("A");
    spawn("B");
    eng.quit();
    // The second quit() must deliver nothing: two probes leave two entries, not four.
    eng.quit();
    EXPECT_EQ(journalOf(".Quit").size(), 2u);
}

} // namespace
} // namespace enginetest
