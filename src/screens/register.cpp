#include "screens/register.h"

#include "platform/engine/reflection.h"
#include "screens/action_manager.h"

namespace screens {
void registerTypes() { engine::registerClasses<ActionManager>(); }
}
