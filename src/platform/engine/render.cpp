/*
 * Ties the rendering components' fields to their scene-file names and chooses the camera to draw
 * through. Cameras join a per-engine set in OnEnable and leave it in OnDisable; Camera::active
 * reads that set, so a camera counts only between those two calls.
 */
#include "platform/engine/render.h"

#include "platform/engine/enabled_set.h"
#include "platform/engine/engine.h"

namespace engine {

CONVOY_REFLECT(MeshRenderer) {
    r.field("shape", &MeshRenderer::shape)
        .field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("material", &MeshRenderer::material)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("glow", &MeshRenderer::glow)
        .field("glowAtNight", &MeshRenderer::glowAtNight);
}

CONVOY_REFLECT(Camera) {
    r.field("fieldOfView", &Camera::fieldOfView)
        .field("near", &Camera::nearPlane)
        .field("far", &Camera::farPlane)
        .field("clearColor", &Camera::clearColor)
        .field("depth", &Camera::depth);
}

Camera* Camera::active(const Engine& engine) {
    std::vector<Camera*> cameras = EnabledSet<Camera>::of(engine);
    Camera* best = nullptr;
    bool tie = false;
    for (Camera* c : cameras) {
        // The flag speaks of the current best only: depths 1, 1, 2 raise it at the second camera
        // and drop it at the third, so the hierarchy sort is skipped.
        if (best && c->depth == best->depth) tie = true;
        if (!best || c->depth > best->depth) best = c, tie = false;
    }
    // With no cameras best is null and no tie was seen, so null leaves here, before best is
    // dereferenced below.
    if (!tie) return best;
    // Equal depths: the first of them in the hierarchy.
    sortInHierarchyOrder(engine, cameras);
    for (Camera* c : cameras)
        if (c->depth == best->depth) return c;
    return best;
}

void Camera::OnEnable() { EnabledSet<Camera>::add(*this); }
void Camera::OnDisable() { EnabledSet<Camera>::remove(*this); }

CONVOY_REFLECT(Light) {
    r.field("type", &Light::type)
        .field("intensity", &Light::intensity)
        .field("color", &Light::color)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("atNight", &Light::atNight);
}

CONVOY_REFLECT(Rainfall) { r.field("intensity", &Rainfall::intensity); }

} // namespace engine
