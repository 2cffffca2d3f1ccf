/*
 * Turns screen views and events into log lines. The static report methods ask reportTarget for the
 * live component, which warns when there is none, and then call its LogDebug, where showDebugLogs
 * decides whether anything is written. A component must have been claimed in Awake or adopted by
 * instance() before a report can reach the log.
 */
#include "services/universal_analytics.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/single_live.h"

namespace {
using Single = engine::SingleLive<UniversalAnalytics>;

// The front reports go to: the one that claimed the current engine's run or
// was adopted by instance() (reports come from code with no object).
UniversalAnalytics* reportTarget(const std::string& what) {
    engine::Engine* e = engine::Engine::current();
    UniversalAnalytics* front = e ? engine::LiveSlot<UniversalAnalytics>::get(*e) : nullptr;
    // Uses the free log function because there may be no current engine to take a log from.
    if (!front) engine::log().warning("UniversalAnalytics: no analytics front is live; " + what + " not logged");
    return front;
}
} // namespace

CONVOY_REFLECT(UniversalAnalytics) {
    r.field("showDebugLogs", &UniversalAnalytics::showDebugLogs)
        .method("LogDebug", &UniversalAnalytics::LogDebug);
}

UniversalAnalytics* UniversalAnalytics::instance() { return Single::instance(); }

void UniversalAnalytics::LogScreenView(const std::string& screenName) {
    // A screen named "Menu" gives the line "UniversalAnalyticsX >> Screen: Menu".
    if (UniversalAnalytics* front = reportTarget("screen view \"" + screenName + "\""))
        front->LogDebug("Screen: " + screenName);
}

void UniversalAnalytics::LogEvent(const std::string& category, const std::string& action, const std::string& label,
                                  int /*value*/) {
    if (UniversalAnalytics* front = reportTarget("event \"" + category + "\""))
        front->LogDebug("Category: " + category + " | Action: " + action + " | Label: " + label);
}

void UniversalAnalytics::LogDebug(const std::string& message) {
    if (showDebugLogs) engine().log().info("UniversalAnalyticsX >> " + message);
}

void UniversalAnalytics::Awake() {
    // Works before the claim because LogDebug writes through this object and does not need the
    // live slot.
    LogDebug("Awake Called");
    Single::claim(this);
}

void UniversalAnalytics::Start() { LogDebug("Start Called"); }
void UniversalAnalytics::OnEnable() { LogDebug("OnEnable Called"); }
void UniversalAnalytics::OnDisable() { LogDebug("OnDisable Called"); }
