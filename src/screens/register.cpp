/*
 * Hands the menu-screen component classes, ActionManager first and then the navigation with its
 * five screens, to the engine's class registration in a single function.
 */
#include "screens/register.h"

#include "core/game_manager.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "screens/action_manager.h"
#include "screens/gdpr_consent.h"
#include "screens/loading_view.h"
#include "screens/main_view.h"
#include "screens/map_view.h"
#include "screens/navigation_manager.h"
#include "screens/selection_view.h"

namespace screens {
void registerTypes() {
    engine::registerClasses<ActionManager>();
    engine::registerClasses<NavigationManager, GDPRConsent, MainView, SelectionView, MapView, LoadingView>();
}
}
