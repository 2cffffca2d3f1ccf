/*
 * Gathers the cut-scene components into one registration call, which the game's own type
 * registration makes.
 */
#include "cutscenes/register.h"

#include "cutscenes/cut_scene2.h"
#include "cutscenes/cut_scene3.h"
#include "cutscenes/cut_scene4.h"
#include "cutscenes/cut_scene5.h"
#include "cutscenes/cut_scene6.h"
#include "cutscenes/cut_scene7.h"
#include "cutscenes/cut_scene8.h"
#include "cutscenes/instant_hand_off.h"
#include "cutscenes/police_car.h"
#include "cutscenes/start_scene_cam_controller.h"
#include "platform/engine/reflection.h"

namespace cutscenes {
void registerTypes() {
    // Story is abstract and not listed itself; registerStory brings its shared fields into a story
    // class through inherit.
    engine::registerClasses<StartSceneCamController, InstantHandOff, PoliceCar, CutScene2, CutScene3, CutScene4, CutScene5,
                            CutScene6, CutScene7, CutScene8>();
}
}
