/*
 * Turns screen views and events into debug log lines through the one front that is current for the
 * engine. The static reports get their target from reportTarget, then LogDebug applies that
 * front's showDebugLogs switch. A front becomes current by claiming in Awake or by being adopted
 * through instance, so reports made earlier are dropped with a warning.
 */
#include "services/universal_analytics.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/single_live.h"

namespace {
using Single = engine::SingleLive<UniversalAnalytics, engine::FirstClaimWins>;

// The front reports go to: the one that claimed the engine's run or was
// adopted by instance().
UniversalAnalytics* reportTarget(engine::Engine& e, const std::string& what) {
    // Reads the current front without adopting one, unlike instance(). The warning does not depend
    // on showDebugLogs, as there is no front to ask.
    UniversalAnalytics* front = Single::current(e);
    if (!front) e.log().warning("UniversalAnalytics: no analytics front is live; " + what + " not logged");
    return front;
}
} // namespace

CONVOY_REFLECT(UniversalAnalytics) {
    r.field("showDebugLogs", &UniversalAnalytics::showDebugLogs)
        .method("LogDebug", &UniversalAnalytics::LogDebug);
}

UniversalAnalytics* UniversalAnalytics::instance(engine::Engine& e) { return Single::instance(e); }

void UniversalAnalytics::LogScreenView(engine::Engine& e, const std::string& screenName) {
    if (UniversalAnalytics* front = reportTarget(e, "screen view \"" + screenName + "\""))
        front->LogDebug("Screen: " + screenName);
}

void UniversalAnalytics::LogEvent(engine::Engine& e, const std::string& category, const std::string& action,
                                  const std::string& label, int /*value*/) {
    // The value is not written to the log, and a dropped event is named by its category alone.
    if (UniversalAnalytics* front = reportTarget(e, "event \"" + category + "\""))
        front->LogDebug("Category: " + category + " | Action: " + action + " | Label: " + label);
}

void UniversalAnalytics::LogDebug(const std::string& message) {
    if (showDebugLogs) engine().log().info("UniversalAnalyticsX >> " + message);
}

void UniversalAnalytics::Awake() {
    // LogDebug works on this object, so a front that loses the claim still logs its own lifecycle
    // calls.
    LogDebug("Awake Called");
    Single::claim(this);
}

void UniversalAnalytics::Start() { LogDebug("Start Called"); }
void UniversalAnalytics::OnEnable() { LogDebug("OnEnable Called"); }
void UniversalAnalytics::OnDisable() { LogDebug("OnDisable Called"); }
