/*
 * Exercises the rating prompt and the store-link button in a headless harness, without a real
 * scene. The opening count and the player's answer live in the harness's store, so successive
 * MenuVisit objects on one Harness behave like successive openings of the same installation. A
 * test therefore makes its visits in order, looks at the dialogue while the visit is still in
 * scope, and then checks the stored keys and the links the harness recorded as opened. Each test,
 * and each case of the button test, starts from a Harness of its own so that no count or link
 * carries over.
 */
#include "services/rate_us.h"
#include "services/rate_us_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/saved_keys.h"
#include "unit/extras/extras_harness.h"

namespace {

const std::map<std::string, std::string> kSettings = {
    {"storePageUrl", "https://store.example/convoy"},
    {"storeLinkForm", "https://store.example/details?id={id}"},
};

// One opening of a menu that carries a rate script and its dialogue; the
// menu is left (its objects destroyed) when this goes out of scope.
class MenuVisit {
public:
    // The dialogue is deliberately left active, so that a hidden dialogue right after construction
    // proves the script hid it. The script's fields are filled in before the tree goes to adopt,
    // so they are set by the time the harness has the menu.
    MenuVisit(extrastest::Harness& h, bool isMainMenu) : h_(h) {
        auto root = std::make_shared<engine::GameObject>("Menu");
        auto dialogue = std::make_shared<engine::GameObject>("RateDialogue"); // shipped shown
        dialogue->setParent(root.get(), false);
        auto holder = std::make_shared<engine::GameObject>("RateUsScript");
        script_ = holder->addComponent<RateUsScript>();
        script_->isMainMenu = isMainMenu;
        script_->rateDialogue = engine::Ref<engine::GameObject>(dialogue.get());
        holder->setParent(root.get(), false);
        dialogue_ = dialogue.get();
        root_ = &h.adopt(root);
    }
    // The frame after destroy is part of leaving the menu. The raw pointers held here must not be
    // used once it has run.
    ~MenuVisit() {
        h_.eng().destroy(root_);
        h_.frame();
    }
    bool shown() const { return dialogue_->activeSelf(); }
    RateUsScript& script() const { return *script_; }

private:
    extrastest::Harness& h_;
    engine::GameObject* root_ = nullptr;
    engine::GameObject* dialogue_ = nullptr;
    RateUsScript* script_ = nullptr;
};

// Opens the main menu `visits` times and returns the visit numbers on which
// the dialogue came up (each visit lasts 2 s).
std::vector<int> visitMainMenu(extrastest::Harness& h, int visits, int firstVisit = 1) {
    std::vector<int> shownOn;
    // The number v only labels the results; the script counts from the store. A caller that has
    // already made three visits must pass 4 for the labels to match. The menu is built inside the
    // loop so that one visit ends before the next begins.
    for (int v = firstVisit; v < firstVisit + visits; ++v) {
        MenuVisit menu(h, true);
        EXPECT_FALSE(menu.shown()) << "hidden when the menu opens";
        h.run(2);
        if (menu.shown()) shownOn.push_back(v);
    }
    return shownOn;
}

TEST(RatePrompt, AFreshInstallationAsksOnEveryThirdOpeningOneSecondIn) {
    extrastest::Harness h(kSettings);
    EXPECT_EQ(visitMainMenu(h, 2), (std::vector<int>{}));
    {
        MenuVisit third(h, true);
        EXPECT_EQ(third.script().count, 3);
        // The two runs bracket the delay: still hidden at 0.9 s, shown by 1.1 s.
        h.run(0.9);
        EXPECT_FALSE(third.shown());
        h.run(0.2);
        EXPECT_TRUE(third.shown());
    }
    // Visits 4 to 9 bring the dialogue up on the multiples of three.
    EXPECT_EQ(visitMainMenu(h, 6, 4), (std::vector<int>{6, 9}));
    // 2 + 1 + 6 openings make 9, and a prompt left unanswered keeps the status at 0.
    EXPECT_EQ(h.store().getInt(keys::kRateCount), 9);
    EXPECT_EQ(h.store().getInt(keys::kRateStatus), 0);
}

struct FinalChoice {
    const char* name;
    void (RateUsScript::*press)();
    std::vector<std::string> opened;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the choice's name instead
// of the raw bytes of the struct.
void PrintTo(const FinalChoice& c, std::ostream* os) { *os << c.name; }

class RatePromptFinalChoice : public ::testing::TestWithParam<FinalChoice> {};

TEST_P(RatePromptFinalChoice, NeverAsksAgainNotEvenWhenRaised) {
    const FinalChoice& c = GetParam();
    extrastest::Harness h(kSettings);
    visitMainMenu(h, 2);
    {
        MenuVisit third(h, true);
        h.run(1.5);
        ASSERT_TRUE(third.shown());
        (third.script().*c.press)();
        EXPECT_FALSE(third.shown());
        EXPECT_EQ(h.store().getInt(keys::kRateStatus), 1);
        EXPECT_EQ(h.opened(), c.opened);
    }
    // Openings 6 and 9 would ask if the stored status of 1 did not prevent it.
    EXPECT_EQ(visitMainMenu(h, 6, 4), (std::vector<int>{}));
    MenuVisit menu(h, true);
    // Raising the event skips the opening count and the delay, so this checks that the answer is
    // respected on that path too.
    RateUsScript::ShowRateDailogue(h.eng()).raise();
    h.frame();
    EXPECT_FALSE(menu.shown());
}

INSTANTIATE_TEST_SUITE_P(Choices, RatePromptFinalChoice,
                         ::testing::Values(FinalChoice{"RateNow", &RateUsScript::RateNow,
                                                       {"https://store.example/convoy"}},
                                           FinalChoice{"RateNever", &RateUsScript::RateNever, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RatePrompt, LaterAsksAgainThreeOpeningsOn) {
    extrastest::Harness h(kSettings);
    visitMainMenu(h, 2);
    {
        MenuVisit third(h, true);
        h.run(1.5);
        ASSERT_TRUE(third.shown());
        third.script().RateLater();
        EXPECT_FALSE(third.shown());
    }
    EXPECT_EQ(h.store().getInt(keys::kRateStatus), 0);
    EXPECT_TRUE(h.opened().empty());
    // The count is not reset by RateLater: it goes on from 3, so the next prompt falls on opening
    // 6.
    EXPECT_EQ(visitMainMenu(h, 3, 4), (std::vector<int>{6}));
}

TEST(RatePrompt, AnotherMenusScriptOnlyHidesItsDialogueButStillAnswersTheRaise) {
    extrastest::Harness h(kSettings);
    // With 2 stored, a main menu would count this opening as the third and ask. An unchanged 2 at
    // the end shows that other menus do not count.
    h.store().setInt(keys::kRateCount, 2);
    {
        MenuVisit other(h, false);
        EXPECT_FALSE(other.shown());
        EXPECT_EQ(other.script().count, 0);
        h.run(2);
        EXPECT_FALSE(other.shown());
        EXPECT_EQ(h.store().getInt(keys::kRateCount), 2);

        // Raised: every enabled script shows its dialogue at once; a disabled one does not listen.
        MenuVisit second(h, false);
        second.script().setEnabled(false);
        RateUsScript::ShowRateDailogue(h.eng()).raise();
        EXPECT_TRUE(other.shown());
        EXPECT_FALSE(second.shown());
    }
    EXPECT_EQ(h.store().getInt(keys::kRateCount), 2);
}

TEST(RateButton, OpensTheStoreLinkWithTheEncodedIdAndNothingWithoutOne) {
    struct Case {
        std::string id;
        std::vector<std::string> opened;
    };
    // The cases cover an empty id, a plain one, a trailing space (%20) and the query characters &
    // and = (%26 and %3D), which would otherwise split the link's parameters.
    for (const Case& c : {Case{"", {}}, Case{"com.convoy.game", {"https://store.example/details?id=com.convoy.game"}},
                          Case{"com.convoy.game ", {"https://store.example/details?id=com.convoy.game%20"}},
                          Case{"a&b=c", {"https://store.example/details?id=a%26b%3Dc"}}}) {
        extrastest::Harness h(kSettings);
        auto obj = std::make_shared<engine::GameObject>("RateButton");
        auto* button = obj->addComponent<RateUs>();
        button->AndroidBundleID = c.id;
        h.adopt(obj);
        button->OnClick();
        EXPECT_EQ(h.opened(), c.opened) << "id \"" << c.id << "\"";
        EXPECT_TRUE(h.warnings().empty()) << "id \"" << c.id << "\"";
    }
}

} // namespace
