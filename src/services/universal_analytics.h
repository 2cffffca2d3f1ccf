#pragma once

#include <string>

#include "platform/engine/component.h"

// The analytics front. It sends nothing anywhere: every report becomes one
// line of the log, and only while showDebugLogs is set. One lives for the
// whole run (the first created).
class UniversalAnalytics : public engine::Component {
    CONVOY_COMPONENT(UniversalAnalytics)
public:
    // Configured
    bool showDebugLogs = false;

    // The current front; adopts the first UniversalAnalytics among the
    // loaded objects when none is current. Null when no loaded scene holds one.
    static UniversalAnalytics* instance(engine::Engine& engine);

    // Report through the current front as it is (no look-up). With none
    // current, the report is dropped with a warning.
    static void LogScreenView(engine::Engine& engine, const std::string& screenName);
    static void LogEvent(engine::Engine& engine, const std::string& category, const std::string& action,
                         const std::string& label, int value);

    // "UniversalAnalyticsX >> " + message, when showDebugLogs is set.
    void LogDebug(const std::string& message);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
