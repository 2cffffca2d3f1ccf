// A street built in code and drawn in the window: buildings, trees, a car
// with headlights, the interface (texts, fills, buttons), and the backend's
// own layers on request. For looking at the renderer without the game:
//
//   convoy_backend_demo [--screenshot FILE] [--frames N] [--exposure X]
//                       [--size WxH] [--objects N] [--driving buttons|wheel|joystick]
//                       [--radar] [--ad card|banner] [--overlay] [--flash] [--meshes]
//                       [--assets DIR] [--mesh NAME]... [--turn DEGREES]
//                       [--eye X,Y,Z] [--look X,Y,Z]
//
// --meshes adds meshes built in code as the file loader gives them: panels
// with every texture a material can have (base colour, normal map, baked
// occlusion on the second UV set, emission lit at night only, a cut-out
// mask, glass), a metal sphere and a bar on two joints bent by its pose.
// --mesh NAME (any number) stands the named meshes from DIR (default
// "assets") in a row across the road ahead, turned by --turn degrees.
//
// With --screenshot it draws N frames (default 30), saves the picture and
// exits; otherwise it runs until the window is closed.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/backend/meshes.h"
#include "platform/backend/window.h"
#include "platform/mesh/mesh_asset.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui.h"

using namespace engine;

namespace {

// Position and scale are local, so under a parent they are measured from it: the van's parts are
// placed around the van and follow its position and turn.
GameObject* box(Engine& e, const std::string& name, Vec3 pos, Vec3 scale, Color c, GameObject* parent = nullptr,
                MeshShape shape = MeshShape::Cube) {
    GameObject* o = e.createObject(name, parent);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    auto* mr = o->addComponent<MeshRenderer>();
    mr->shape = shape;
    mr->color = c;
    return o;
}

// Anchors are fractions of the parent's rectangle. Where aMin and aMax are equal, size is the
// element's own size; where they differ, the element stretches with the parent and size is added
// to the stretched extent, so a negative size insets it.
GameObject* uiObject(Engine& e, const std::string& name, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size,
                     Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* o = e.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = aMin;
    rt->anchorMax = aMax;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    rt->pivot = pivot;
    return o;
}

// Anchored to the whole parent with no size of its own, so the text is aligned within the parent's
// rectangle.
Text* label(Engine& e, GameObject* parent, const std::string& s, int size, Color c, TextAlignment a) {
    GameObject* o = uiObject(e, "Label", parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* t = o->addComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = a;
    return t;
}

// Handles into the scene that build() makes and main() goes on changing. The engine creates the
// objects behind them, so they are for use only while that engine lives.
struct Demo {
    GameObject* car = nullptr;
    Light* sun = nullptr;
    Image* timerRing = nullptr;
    Image* fuel = nullptr;
    Text* timer = nullptr;
};

// Fills the engine with the street, the van, the lights, the camera and the interface. Call it
// before anything that looks up "Main Camera" or uses the returned handles.
Demo build(Engine& e, int extraObjects) {
    Demo d;
    std::string err;
    // 64 pixels in cells of 8 give a board of 8 by 8 squares.
    auto checker = makeProceduralTexture(
        "Road", nlohmann::json::parse(R"({"width": 64, "height": 64, "checker": {"cell": 8, "colors": [[0.33,0.33,0.35,1],[0.29,0.29,0.31,1]]}})"),
        err);
    auto roadMat = std::make_shared<Material>();
    roadMat->name = "Road";
    roadMat->setTexture("_MainTex", checker);
    roadMat->setColor("_Color", {1, 1, 1, 1});

    GameObject* ground = box(e, "Ground", {0, 0, 0}, {20, 1, 20}, {0.36f, 0.55f, 0.3f, 1}, nullptr, MeshShape::Plane);
    (void)ground;
    // Raised by 0.01 so that it does not lie in the same plane as the ground, where the two would
    // flicker through each other. The stripes are centred higher still, at 0.02.
    GameObject* road = box(e, "Road", {0, 0.01f, 0}, {1.2f, 1, 20}, {1, 1, 1, 1}, nullptr, MeshShape::Plane);
    road->getComponent<MeshRenderer>()->material = roadMat;
    for (int i = -9; i <= 9; ++i)
        box(e, "Stripe", {0, 0.02f, i * 10.0f}, {0.25f, 0.02f, 3}, {0.95f, 0.9f, 0.6f, 1});

    const Color buildings[] = {{0.78f, 0.72f, 0.62f, 1}, {0.6f, 0.64f, 0.72f, 1}, {0.82f, 0.55f, 0.45f, 1}, {0.7f, 0.7f, 0.7f, 1}};
    for (int i = 0; i < 12; ++i) {
        const float z = -70.0f + i * 13;
        // The remainders vary the heights without random numbers, so each run builds the same
        // street. h1 runs from 8 to 24 and h2 from 10 to 25: for i = 1, 7 % 5 = 2 gives h1 = 16,
        // and 3 % 4 = 3 gives h2 = 25.
        const float h1 = 8 + static_cast<float>((i * 7) % 5) * 4, h2 = 10 + static_cast<float>((i * 3) % 4) * 5;
        // A cube is placed by its centre, so half the height as y stands it on the ground.
        box(e, "Building", {-16, h1 / 2, z}, {10, h1, 9}, buildings[i % 4]);
        box(e, "Building", {16, h2 / 2, z + 4}, {10, h2, 9}, buildings[(i + 2) % 4]);
        GameObject* tree = e.createObject("Tree");
        tree->transform().setLocalPosition({-8.5f, 0, z + 6});
        box(e, "Trunk", {0, 1, 0}, {0.35f, 1, 0.35f}, {0.4f, 0.28f, 0.18f, 1}, tree, MeshShape::Cylinder);
        box(e, "Crown", {0, 3.2f, 0}, {2.6f, 2.6f, 2.6f}, {0.2f, 0.5f, 0.22f, 1}, tree, MeshShape::Sphere);
        GameObject* cone = box(e, "Cone", {7.5f, 0.4f, z}, {0.5f, 0.8f, 0.5f}, {1, 0.45f, 0.1f, 1}, nullptr, MeshShape::Cone);
        (void)cone;
        box(e, "Post", {8.5f, 1.5f, z + 3}, {0.3f, 1.5f, 0.3f}, {0.8f, 0.8f, 0.85f, 1}, nullptr, MeshShape::Capsule);
    }
    // A see-through bus shelter.
    box(e, "Glass", {7.8f, 1.4f, 12}, {0.1f, 2.2f, 4}, {0.6f, 0.8f, 1, 0.35f});
    // Filler for heavy scenes: a grid of crates far out.
    for (int i = 0; i < extraObjects; ++i) {
        // Rows of 50 at a spacing of 6: x runs from -150 to 144, and each further 50 objects start
        // a new row in z.
        const float x = -150.0f + static_cast<float>(i % 50) * 6, z = -150.0f + static_cast<float>(i / 50) * 6;
        // Keeps the street clear by dropping the nine columns from x = -24 to 24. The crates made
        // are therefore fewer than asked for: 100 objects give 82.
        if (std::fabs(x) < 25) continue;
        box(e, "Crate", {x, 0.5f, z}, {1, 1, 1}, {0.55f + 0.1f * static_cast<float>(i % 3), 0.45f, 0.3f, 1});
    }

    // The car: a body, a cab, wheels, headlights.
    d.car = e.createObject("PoliceVan");
    // The blob shadow filter in main() picks objects by this tag.
    d.car->setTag("Vehicle");
    d.car->transform().setLocalPosition({2, 0, -4});
    d.car->transform().setLocalEulerAngles({0, 20, 0});
    box(e, "Body", {0, 0.95f, 0}, {2.0f, 1.1f, 4.6f}, {0.15f, 0.25f, 0.6f, 1}, d.car);
    box(e, "Cab", {0, 1.85f, -0.4f}, {1.9f, 0.8f, 2.6f}, {0.9f, 0.9f, 0.95f, 1}, d.car);
    box(e, "Siren", {0, 2.35f, -0.2f}, {0.8f, 0.2f, 0.3f}, {1, 0.1f, 0.1f, 1}, d.car);
    // Bit 0 of i picks the side and i < 2 the front pair: i = 0 lands at x = -1, z = 1.5 and i = 3
    // at x = 1, z = -1.5.
    for (int i = 0; i < 4; ++i) {
        GameObject* w = box(e, "Wheel", {(i % 2 ? 1.0f : -1.0f), 0.4f, (i < 2 ? 1.5f : -1.5f)}, {0.8f, 0.15f, 0.8f},
                            {0.08f, 0.08f, 0.08f, 1}, d.car, MeshShape::Cylinder);
        // A cylinder stands upright, so it is laid on its side to point its axis across the van;
        // the y scale of 0.15 then sets the wheel's thickness.
        w->transform().setLocalEulerAngles({0, 0, 90});
    }
    for (float side : {-0.7f, 0.7f}) {
        GameObject* hl = e.createObject("Headlight", d.car);
        hl->transform().setLocalPosition({side, 1.0f, 2.4f});
        // Tilted 8 degrees down, so that the beams meet the road ahead of the van.
        hl->transform().setLocalEulerAngles({8, 0, 0});
        auto* l = hl->addComponent<Light>();
        l->type = LightType::Spot;
        l->range = 30;
        l->spotAngle = 50;
        l->intensity = 2.5f;
        l->color = {1, 0.95f, 0.8f, 1};
    }

    GameObject* sunObj = e.createObject("Sun");
    sunObj->transform().setLocalEulerAngles({50, -30, 0});
    // Kept in the result because main() dims or brightens the sun to suit the exposure.
    d.sun = sunObj->addComponent<Light>();
    d.sun->type = LightType::Directional;
    d.sun->intensity = 1.0f;
    d.sun->color = {1, 0.96f, 0.88f, 1};

    GameObject* camObj = e.createObject("Main Camera");
    camObj->transform().setLocalPosition({6, 5.5f, -16});
    camObj->transform().lookAt({1, 1, 2});
    auto* cam = camObj->addComponent<Camera>();
    cam->fieldOfView = 60;
    cam->farPlane = 600;

    // The interface.
    GameObject* canvasObj = e.createObject("Canvas");
    canvasObj->addComponent<Canvas>();
    // Stretched along the top edge; with the pivot's y at 1 the bar hangs its 80 down from that
    // edge instead of straddling it.
    GameObject* bar = uiObject(e, "TopBar", canvasObj, {0, 1}, {1, 1}, {0, 0}, {0, 80}, {0.5f, 1});
    bar->addComponent<Image>()->color = {0.05f, 0.07f, 0.12f, 0.7f};
    label(e, bar, "LEVEL 3  <color=#ffcc00>Prisoner transfer</color>", 30, {1, 1, 1, 1}, TextAlignment::MiddleCenter);
    GameObject* timerObj = uiObject(e, "Timer", canvasObj, {0, 1}, {0, 1}, {100, -150}, {120, 120});
    auto* ringBack = timerObj->addComponent<Image>();
    ringBack->color = {0, 0, 0, 0.45f};
    // Inset by the negative size: 120 - 10 leaves 110, so a margin of 5 of the dark backing shows
    // on each side.
    GameObject* ring = uiObject(e, "Ring", timerObj, {0, 0}, {1, 1}, {0, 0}, {-10, -10});
    d.timerRing = ring->addComponent<Image>();
    d.timerRing->color = {0.2f, 0.8f, 0.4f, 0.9f};
    d.timerRing->fillMethod = FillMethod::Radial360;
    d.timerRing->setFillAmount(0.7f);
    d.timer = label(e, timerObj, "00:42", 30, {1, 1, 1, 1}, TextAlignment::MiddleCenter);
    GameObject* fuelBack = uiObject(e, "Fuel", canvasObj, {0, 1}, {0, 1}, {200, -230}, {300, 26}, {0, 0.5f});
    fuelBack->addComponent<Image>()->color = {0, 0, 0, 0.5f};
    // The same inset as the ring's: 300 by 26 becomes 294 by 20, a border of 3 all round.
    GameObject* fuelFill = uiObject(e, "Fill", fuelBack, {0, 0}, {1, 1}, {0, 0}, {-6, -6});
    d.fuel = fuelFill->addComponent<Image>();
    d.fuel->color = {1, 0.75f, 0.1f, 1};
    d.fuel->fillMethod = FillMethod::Horizontal;
    d.fuel->setFillAmount(0.6f);
    label(e, fuelBack, "FUEL", 16, {1, 1, 1, 1}, TextAlignment::MiddleCenter);

    // Buttons hang from the top right corner, so pos is negative to reach into the screen.
    auto button = [&](const std::string& name, Vec2 pos, const std::string& text, bool interactable, Color c) {
        GameObject* b = uiObject(e, name, canvasObj, {1, 1}, {1, 1}, pos, {180, 60});
        auto* img = b->addComponent<Image>();
        img->color = c;
        auto* btn = b->addComponent<Button>();
        btn->interactable = interactable;
        // The name is captured by copy because the listener outlives this call and the string
        // behind the reference.
        btn->addListener([name] { std::cout << "pressed " << name << "\n"; });
        label(e, b, text, 24, {1, 1, 1, 1}, TextAlignment::MiddleCenter);
        return b;
    };
    button("Pause", {-120, -140}, "PAUSE", true, {0.85f, 0.3f, 0.2f, 1});
    button("Locked", {-120, -215}, "LOCKED", false, {0.3f, 0.5f, 0.85f, 1});
    GameObject* hidden = button("Hidden", {-120, -290}, "HIDDEN", true, {0.3f, 0.8f, 0.3f, 1});
    // Hidden by a zero scale and not by deactivating it: the object stays active, with its Button
    // still interactable.
    hidden->transform().setLocalScale({0, 0, 0});
    GameObject* notice = uiObject(e, "Notice", canvasObj, {0.5f, 0}, {0.5f, 0}, {0, 60}, {560, 70});
    notice->addComponent<Image>()->color = {0, 0, 0, 0.55f};
    label(e, notice, "Drive the prisoner to the police station before the time runs out.", 20, {1, 1, 1, 1},
          TextAlignment::MiddleCenter);
    return d;
}

// Bakes a function of u and v into an RGBA texture, 4 bytes a pixel, row by row. Both coordinates
// start at 0 and stop short of 1: at size 64 the last is 63/64. v grows with the row number.
template <class Pixel>
std::shared_ptr<Texture> image(const std::string& name, int size, Pixel pixel) {
    auto t = std::make_shared<Texture>();
    t->name = name;
    t->width = t->height = size;
    t->rgba.resize(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Color c = pixel(static_cast<float>(x) / static_cast<float>(size), static_cast<float>(y) / static_cast<float>(size));
            std::uint8_t* px = &t->rgba[static_cast<std::size_t>((y * size + x) * 4)];
            const float ch[4] = {c.r, c.g, c.b, c.a};
            // Clamped before the conversion, since a value outside 0 to 1 would not fit a byte.
            // Rounding takes 0.5 to 127.5 and then to 128.
            for (int k = 0; k < 4; ++k) px[k] = static_cast<std::uint8_t>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255));
        }
    return t;
}

// A primitive as a mesh asset: uv1 = uv0, tangents from the texture coordinates.
std::shared_ptr<mesh::MeshAsset> asset(const backend::MeshData& d, const mesh::Material& m) {
    auto a = std::make_shared<mesh::MeshAsset>();
    a->name = "demo";
    const std::size_t n = d.vertices.size();
    // Running sums of the tangent and bitangent of the triangles around each vertex, turned into
    // one direction per vertex in the second loop.
    std::vector<Vec3> tan(n, Vec3{0, 0, 0}), bit(n, Vec3{0, 0, 0});
    for (std::size_t i = 0; i + 2 < d.indices.size(); i += 3) {
        const auto& p0 = d.vertices[d.indices[i]];
        const auto& p1 = d.vertices[d.indices[i + 1]];
        const auto& p2 = d.vertices[d.indices[i + 2]];
        const Vec3 e1{p1.px - p0.px, p1.py - p0.py, p1.pz - p0.pz}, e2{p2.px - p0.px, p2.py - p0.py, p2.pz - p0.pz};
        const float du1 = p1.u - p0.u, dv1 = p1.v - p0.v, du2 = p2.u - p0.u, dv2 = p2.v - p0.v;
        // Solves for the directions in which u and v grow across the triangle. With e1 covering
        // (1, 0) in u, v and e2 covering (0, 1), det is 1 and t = e1, b = e2. A triangle with no
        // area in the texture has a det near zero and is skipped, as dividing by it would blow up.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-9f) continue;
        const Vec3 t = (e1 * dv2 - e2 * dv1) / det, b = (e2 * du1 - e1 * du2) / det;
        for (int k = 0; k < 3; ++k) tan[d.indices[i + static_cast<std::size_t>(k)]] += t, bit[d.indices[i + static_cast<std::size_t>(k)]] += b;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto& v = d.vertices[i];
        const Vec3 nm{v.nx, v.ny, v.nz};
        a->vertices.positions.push_back({v.px, v.py, v.pz});
        a->vertices.normals.push_back(nm);
        a->vertices.uv0.push_back({v.u, 1 - v.v}); // a file's v runs down the image
        a->vertices.uv1.push_back({v.u, 1 - v.v});
        // Takes out the part along the normal, so the tangent lies in the surface. A unit vector
        // has length 1, so a length below 0.5 means that no direction came out, and the x axis
        // stands in.
        Vec3 t = (tan[i] - nm * dot(nm, tan[i])).normalized();
        if (t.length() < 0.5f) t = {1, 0, 0};
        // The bitangent points up the image (the primitives' v), as a normal map's y does.
        const float w = dot(cross(nm, t), bit[i]) >= 0 ? 1.0f : -1.0f;
        a->vertices.tangents.push_back({t.x, t.y, t.z, w});
        a->bounds.add(a->vertices.positions.back());
    }
    a->indices = d.indices;
    // The asset gets a single level of detail with a single submesh that spans the whole index
    // list, and a single material.
    mesh::SubMesh sub;
    sub.indexCount = static_cast<std::uint32_t>(d.indices.size());
    sub.bounds = a->bounds;
    a->levels.push_back({{sub}});
    a->materials.push_back(m);
    return a;
}

// The renderer shares ownership of the asset, so it lives on after the caller's pointer is gone.
GameObject* meshObject(Engine& e, const std::string& name, std::shared_ptr<const mesh::MeshAsset> m, Vec3 pos, Vec3 scale) {
    GameObject* o = e.createObject(name);
    o->transform().setLocalPosition(pos);
    o->transform().setLocalScale(scale);
    o->addComponent<MeshRenderer>()->mesh = std::move(m);
    return o;
}

// Needs no asset files: the pictures are computed here and the shapes come from the backend's
// primitives. One cube is wrapped three times, as wall, windows and glass.
void addMeshes(Engine& e) {
    auto bricks = image("Bricks", 64, [](float u, float v) {
        // Eight rows of four bricks, with odd rows shifted by half a brick. At 64 pixels a brick
        // is 16 by 8, and each joint comes out one pixel wide.
        const bool joint = std::fmod(v * 8, 1.0f) < 0.12f || std::fmod(u * 4 + (static_cast<int>(v * 8) % 2) * 0.5f, 1.0f) < 0.06f;
        return joint ? Color{0.75f, 0.73f, 0.7f, 1} : Color{0.62f, 0.3f, 0.22f, 1};
    });
    auto bumps = image("BrickNormals", 64, [](float u, float v) {
        // Each brick's edges lean out: x across u, y across v (the map's up is -v).
        const float fu = std::fmod(u * 4 + (static_cast<int>(v * 8) % 2) * 0.5f, 1.0f), fv = std::fmod(v * 8, 1.0f);
        const float nx = fu < 0.1f ? -0.6f : (fu > 0.94f ? 0.6f : 0.0f), ny = fv < 0.16f ? 0.6f : (fv > 0.9f ? -0.6f : 0.0f);
        const Vec3 n = Vec3{nx, ny, 1}.normalized();
        // Maps components from -1..1 to 0..1, as a normal map stores them: a flat spot (0, 0, 1)
        // becomes (0.5, 0.5, 1), in bytes 128, 128, 255.
        return Color{n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, 1};
    });
    auto ao = image("Occlusion", 32, [](float u, float v) {
        const float edge = std::min({u, v, 1 - u, 1 - v});
        // Darkest at the border, 0.35, and rising to full light at 0.2 from it: an edge distance
        // of 0.1 gives 0.35 + 0.65 * 0.5 = 0.675.
        const float k = 0.35f + 0.65f * std::clamp(edge * 5, 0.0f, 1.0f);
        return Color{k, k, k, 1};
    });
    auto windows = image("Windows", 32, [](float u, float v) {
        // A grid of 4 by 4 panes with dark frames. The last term leaves some of them dark: u = v =
        // 0.125 sums to 1 and is lit, while u = 0.625, v = 0.125 sums to 3, which 3 divides, and
        // is not.
        const bool lit = std::fmod(u * 4, 1.0f) > 0.3f && std::fmod(v * 4, 1.0f) > 0.4f && (static_cast<int>(u * 4 + v * 4) % 3);
        return lit ? Color{1, 0.85f, 0.5f, 1} : Color{0, 0, 0, 1};
    });
    auto leaves = image("Leaves", 32, [](float u, float v) {
        const float dx = u - 0.5f, dy = v - 0.5f;
        // A disc of radius about 0.45 cut by diagonal gaps. Only alpha differs between leaf and
        // hole, so the colour does not change at the cut edges.
        const bool in = dx * dx + dy * dy < 0.2f && std::fmod((u + v) * 6, 1.0f) > 0.25f;
        return Color{0.25f, 0.55f, 0.2f, in ? 1.0f : 0.0f};
    });
    const auto cube = backend::buildMesh(MeshShape::Cube);
    mesh::Material wall;
    wall.name = "Wall";
    wall.baseColor.image = bricks;
    wall.normal.image = bumps;
    wall.occlusion.image = ao;
    // Reads the second UV set, which asset() fills with the same coordinates as the first.
    wall.occlusion.uvSet = 1;
    wall.roughness = 0.8f;
    wall.metallic = 0;
    meshObject(e, "MeshWall", asset(cube, wall), {-5.5f, 1.5f, 2}, {3, 3, 3});
    // A copy of the wall, so it keeps the bricks and the occlusion; the normal map is dropped and
    // the emission added.
    mesh::Material lit = wall;
    lit.name = "Windows_Night";
    lit.normal = {};
    lit.emissive.image = windows;
    lit.emissiveFactor = {1, 1, 1};
    meshObject(e, "MeshWindows", asset(cube, lit), {-5.5f, 1.5f, 7}, {3, 3, 3});
    mesh::Material leaf;
    leaf.name = "Leaves";
    leaf.baseColor.image = leaves;
    leaf.alphaMode = mesh::AlphaMode::Mask;
    // A quad has one face, so without this the leaves would vanish when seen from behind.
    leaf.doubleSided = true;
    meshObject(e, "MeshLeaves", asset(backend::buildMesh(MeshShape::Quad), leaf), {-3, 1.2f, -1}, {2, 2, 2});
    mesh::Material glass;
    glass.name = "Glass";
    glass.baseColorFactor = {0.5f, 0.7f, 0.9f, 0.4f};
    glass.alphaMode = mesh::AlphaMode::Blend;
    glass.roughness = 0.1f;
    meshObject(e, "MeshGlass", asset(cube, glass), {-3, 1, 4}, {0.1f, 2, 2});
    mesh::Material metal;
    metal.name = "Chrome";
    metal.baseColorFactor = {0.9f, 0.75f, 0.4f, 1};
    metal.metallic = 1;
    metal.roughness = 0.25f;
    meshObject(e, "MeshSphere", asset(backend::buildMesh(MeshShape::Sphere), metal), {-2.5f, 0.8f, 1.5f}, {1.2f, 1.2f, 1.2f});

    // A bar 2 high on two joints, its upper half bent 90 degrees by the pose.
    mesh::Material paint;
    paint.name = "Paint";
    paint.baseColorFactor = {0.9f, 0.2f, 0.2f, 1};
    auto bar = asset(backend::buildMesh(MeshShape::Capsule), paint);
    auto skeleton = std::make_shared<mesh::Skeleton>();
    mesh::Joint lower, upper;
    lower.name = lower.path = "Lower";
    lower.rest.translation = {0, -1, 0};
    // Undoes the joint's rest position at y = -1. The upper joint rests at -1 + 1 = 0, so its
    // inverse bind needs no shift. At rest, each joint's matrices then cancel out and the bar
    // keeps its shape.
    lower.inverseBind.at(1, 3) = 1;
    upper.name = "Upper";
    upper.path = "Lower/Upper";
    // An index into skeleton->joints, so the lower joint must stay first in that list.
    upper.parent = 0;
    upper.rest.translation = {0, 1, 0};
    skeleton->joints = {lower, upper};
    skeleton->restSkinning = mesh::skinningMatrices(*skeleton, mesh::restPose(*skeleton));
    for (const Vec3& p : bar->vertices.positions) {
        // Blends over a band of 0.6 around the upper joint at y = 0: y = -0.3 gives 0, y = 0 gives
        // 0.5 and y = 0.3 gives 1. The two weights add up to 1, and the unused slots weigh
        // nothing. A hard switch would crease the bend.
        const float w = std::clamp((p.y + 0.3f) / 0.6f, 0.0f, 1.0f);
        bar->vertices.joints.push_back({0, 1, 0, 0});
        bar->vertices.weights.push_back({1 - w, w, 0, 0});
    }
    bar->skeleton = skeleton;
    mesh::Pose bent = mesh::restPose(*skeleton);
    bent.joints[1].rotation = Quat::angleAxis(90, {0, 0, 1});
    auto pose = std::make_shared<mesh::SkinPose>();
    // The bend lives in the renderer's pose and not in the asset, whose own matrices stay at rest.
    pose->skinning = mesh::skinningMatrices(*skeleton, bent);
    GameObject* o = meshObject(e, "MeshBar", bar, {3.5f, 1, -8}, {0.5f, 1, 0.5f});
    o->getComponent<MeshRenderer>()->pose = pose;
}

// Any other word, "buttons" included, selects the touch buttons.
backend::ControlMode parseMode(const std::string& s) {
    if (s == "wheel") return backend::ControlMode::SteeringWheel;
    if (s == "joystick") return backend::ControlMode::Joystick;
    return backend::ControlMode::TouchButtons;
}

} // namespace

// Reads the options, builds the scene, loads the named meshes, and only then opens the window and
// runs. Returns 2 for a bad command line and 1 when a mesh, the window or the screenshot fails.
int main(int argc, char** argv) {
    std::string shot, ad, driving;
    int frames = 30, extra = 0;
    float exposure = 0.45f;
    bool radarOn = false, overlay = false, flash = false, meshes = false;
    std::vector<std::string> named;
    std::string assets = "assets";
    float turn = 0;
    std::string eye, look;
    backend::WindowOptions opts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own i forward, so the value is not read as an option afterwards.
        // Whatever comes next is taken, even a word that starts with "--".
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value after " << a << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--screenshot") shot = next();
        else if (a == "--frames") frames = std::atoi(next().c_str());
        else if (a == "--exposure") exposure = static_cast<float>(std::atof(next().c_str()));
        else if (a == "--objects") extra = std::atoi(next().c_str());
        else if (a == "--driving") driving = next();
        else if (a == "--radar") radarOn = true;
        else if (a == "--ad") ad = next();
        else if (a == "--overlay") overlay = true;
        else if (a == "--flash") flash = true;
        else if (a == "--meshes") meshes = true;
        else if (a == "--mesh") named.push_back(next());
        else if (a == "--assets") assets = next();
        else if (a == "--turn") turn = static_cast<float>(std::atof(next().c_str()));
        else if (a == "--eye") eye = next();
        else if (a == "--look") look = next();
        else if (a == "--size") {
            const std::string v = next();
            // Both numbers must parse, and they go straight into the window options.
            if (std::sscanf(v.c_str(), "%dx%d", &opts.width, &opts.height) != 2) {
                std::cerr << "bad --size " << v << " (WxH)\n";
                return 2;
            }
        } else {
            std::cerr << "unknown option " << a << "\n";
            return 2;
        }
    }

    // Declared before the window, so it is destroyed after it.
    Engine e;
    e.log().addSink([](const LogLine& l) { std::cout << "[" << levelName(l.level) << "] " << l.text << "\n"; });
    e.resources().skybox()->setFloat("_Exposure", exposure);
    Demo d = build(e, extra);
    if (meshes) addMeshes(e);
    // Must come before the named meshes are loaded below, as they are looked up under this root.
    e.resources().setRoot(assets);
    if (!eye.empty() || !look.empty()) {
        GameObject* cam = e.find("Main Camera");
        // Starts from the camera's present place and the point build() aimed it at, so giving just
        // one of --eye and --look keeps the other. sscanf leaves alone what it cannot read: "--eye
        // 3" changes x only.
        Vec3 p = cam->transform().position(), at{1, 1, 2};
        if (!eye.empty()) std::sscanf(eye.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z);
        if (!look.empty()) std::sscanf(look.c_str(), "%f,%f,%f", &at.x, &at.y, &at.z);
        // The camera has no parent, so its world position can be set as the local one.
        cam->transform().setLocalPosition(p);
        cam->transform().lookAt(at);
    }
    float across = 0;
    for (const std::string& name : named) {
        std::string err;
        auto m = e.resources().mesh(name, &err);
        if (!m) {
            std::cerr << "convoy_backend_demo: " << err << "\n";
            return 1;
        }
        // The larger of width and depth, so that a mesh turned by 90 degrees still fits its place
        // in the row.
        const float width = std::max(m->bounds.size().x, m->bounds.size().z);
        GameObject* o = meshObject(e, name, m, {-4 + across + width / 2, 0, 14}, {1, 1, 1});
        o->transform().setLocalEulerAngles({0, turn, 0});
        // Leaves a gap of 0.5. Widths of 2 and 4 put the first mesh at x = -3 and the second at -4
        // + 2.5 + 2 = 0.5.
        across += width + 0.5f;
    }
    // A dark sky gets a weak sun to match; the default exposure of 0.45 leaves it at 1. The flash
    // comes last and so overrides either dimming.
    if (exposure < 0.1f) d.sun->intensity = 0.15f;
    else if (exposure < 0.3f) d.sun->intensity = 0.45f;
    if (flash) d.sun->intensity = 3.0f;

    backend::WindowBackend window;
    std::string error;
    if (!window.open(opts, error)) {
        std::cerr << "convoy_backend_demo: " << error << "\n";
        return 1;
    }
    window.setOverlayShown(overlay);
    if (!driving.empty()) {
        const auto mode = parseMode(driving);
        window.setDrivingProvider([mode] { return backend::DrivingView{true, mode}; });
    }
    GameObject* car = d.car;
    if (radarOn)
        window.setRadarProvider([car] {
            backend::RadarView r;
            r.show = true;
            r.playerPosition = car->transform().position();
            r.player = car;
            // The van's turn about the vertical axis, in degrees: 20 as build() sets it.
            r.heading = car->transform().eulerAngles().y;
            r.range = 60;
            // Two fixed blips on a map of radius 1: the first lies about 0.72 from the centre, the
            // second just past 1 and so marked out of range.
            r.blips = {{{0.4f, 0.6f}, true, {1, 0.82f, 0.1f, 1}}, {{-0.9f, 0.45f}, false, {1, 0.3f, 0.3f, 1}}};
            return r;
        });
    // Shared by both callbacks through a reference: the second clears it, and the next view the
    // first builds has no card. The banner does not depend on it.
    bool cardUp = ad == "card";
    if (!ad.empty())
        window.setAdProvider(
            [&cardUp, ad] {
                backend::AdView v;
                v.card = cardUp;
                v.cardTitle = "Sponsored";
                v.cardAd = {"Tow Truck Rescue", "Haul the wrecks off the harbour road.", "ad_tow_truck", "Play",
                            "Bluelight Games"};
                // Fixed times, so the card stays at 2 of its 5 seconds in any picture.
                v.secondsShown = 2;
                v.viewSeconds = 5;
                v.banner = ad == "banner";
                v.bannerAd = v.cardAd;
                return v;
            },
            [&cardUp] { cardUp = false; });
    window.setBlobShadowFilter([](const GameObject& o) { return o.compareTag("Vehicle"); });
    window.attach(e);

    // Something moves, so a live window shows frames going by.
    e.addPhaseHook(FramePhase::Tweens, [&] {
        const float t = static_cast<float>(e.time().time);
        // Swings between full and empty, starting full, about once in 21 seconds.
        d.timerRing->setFillAmount(0.5f + 0.5f * std::cos(t * 0.3f));
        char buf[16];
        // Counts from 42 down to 0 and starts again: second 42 shows 00:00 and second 43 shows
        // 00:42.
        const int left = 42 - static_cast<int>(t) % 43;
        std::snprintf(buf, sizeof buf, "00:%02d", left);
        d.timer->text = buf;
    });

    if (shot.empty()) return window.runLoop(e);
    // A fixed step ties the scene's time to the frame count and not to the machine's speed: 30
    // frames are always half a second. Closing the window ends the loop early, and the picture is
    // still attempted.
    for (int i = 0; i < frames && window.pumpEvents(); ++i) e.frame(1.0 / 60);
    if (!window.screenshot(shot, error)) {
        std::cerr << "convoy_backend_demo: " << error << "\n";
        return 1;
    }
    std::cout << "saved " << shot << "\n";
    e.quit();
    return 0;
}
