#include "gameplay/compass_arrow.h"

#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"
#include "platform/engine/render.h"

CONVOY_REFLECT(CompassArrow) {
    r.field("target", &CompassArrow::target).field("color", &CompassArrow::color);
}

void CompassArrow::Start() {
    // The renderer's own tint, so an arrow never recolours a material it shares.
    if (auto* renderer = getComponent<engine::MeshRenderer>()) renderer->color = color;
    else engine().log().warning("CompassArrow " + gameObject().path() + ": no MeshRenderer on this object to colour");
}

void CompassArrow::Update() {
    engine::GameObject* aim = target.get();
    if (!aim) {
        if (!warnedNoTarget_)
            engine().log().warning("CompassArrow " + gameObject().path() + ": no target; the arrow keeps its heading");
        warnedNoTarget_ = true;
        return;
    }
    warnedNoTarget_ = false;
    engine::Transform& self = transform();
    const engine::Vec3 toTarget = aim->transform().position() - self.position();
    if (toTarget.length() < 1e-6f) return; // standing on the target: no direction to look along
    self.setRotation(engine::Quat::lookRotation(toTarget, {0, 1, 0}));
}
