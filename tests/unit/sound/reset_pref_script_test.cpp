// The reset component wipes the saved progress on its first frame only.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "core/prefs.h"
#include "core/reset_pref_script.h"
#include "platform/engine/engine.h"
#include "platform/engine/store/pref_store.h"

namespace {

TEST(ResetPrefScript, EveryKeyIsGoneAfterItsFirstFrameAndLaterWritesStay) {
    auto store = engine::PrefStore::openInMemory(); // outlives the engine
    engine::Engine eng;
    eng.setPrefs(store.get());
    store->setInt("RIRA_Curreny", 2000);
    store->setInt("LevelPlayed", 4);
    store->setInt("GDPR_Consent", 1);
    store->setInt("Stage1_earnedStars", 0);

    eng.createObject("Reset")->addComponent<ResetPrefScript>();
    EXPECT_EQ(store->snapshot().size(), 4u); // nothing before its first frame
    eng.frame(0.02);
    EXPECT_EQ(store->snapshot(), (std::map<std::string, int>{}));
    EXPECT_EQ(prefs::getInt("RIRA_Curreny", -1), -1);

    prefs::setInt("Cash", 3);
    for (int i = 0; i < 5; ++i) eng.frame(0.02);
    EXPECT_EQ(store->snapshot(), (std::map<std::string, int>{{"Cash", 3}}));
}

} // namespace
