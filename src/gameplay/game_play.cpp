/*
 * Turns what the player vehicle touches into mission events and carries out its release from a
 * gate check. Trigger and collision callbacks sort objects by tag and report to the live PlayUI.
 * The gate hold works as a handshake: OnTriggerEnter freezes the body and opens the keypad, PlayUI
 * later raises busActive, and Update consumes that flag and frees the body.
 */
#include "gameplay/game_play.h"

#include "gameplay/play_ui.h"
#include "platform/engine/engine.h"
#include "platform/engine/single_live.h"
#include "platform/engine/reflection.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

CONVOY_REFLECT(GamePlay) {
    r.field("ParkingImage", &GamePlay::ParkingImage)
        .state("ParkingTime", &GamePlay::ParkingTime)
        .field("rain", &GamePlay::rain)
        .field("HeadLights", &GamePlay::HeadLights)
        .computed("heldAtGate", [](const GamePlay& g) { return g.heldAtGate(); })
        .computed("frozen", [](const GamePlay& g) {
            // True during a pause as well as at a gate, since both make the body kinematic;
            // heldAtGate tells the two apart.
            const auto* body = g.getComponent<physics::Rigidbody>();
            return body && body->kinematic();
        });
}

namespace {
using Single = engine::SingleLive<GamePlay, engine::SetOnFirstFrame>;
constexpr float kParkingStep = 0.005f;
} // namespace

GamePlay* GamePlay::instance(engine::Engine& e) { return Single::instance(e); }

void GamePlay::Start() { Single::claim(this); }

void GamePlay::OnDestroy() {
    Single::release(this);
}

void GamePlay::setFrozen(bool frozen) {
    if (auto* body = getComponent<physics::Rigidbody>()) body->setKinematic(frozen);
}

void GamePlay::Update() {
    PlayUI* ui = PlayUI::instance(engine());
    // A release that falls due during a pause waits for Resume.
    if (ui && ui->busActive && !ui->paused()) {
        // Clearing busActive uses up the release, so the next gate check needs one of its own.
        setFrozen(false);
        heldAtGate_ = false;
        ui->busActive = false;
    }
}

void GamePlay::OnCollisionEnter(engine::GameObject& other) {
    if (!other.compareTag("Police")) return;
    if (PlayUI* ui = PlayUI::instance(engine())) ui->GameOver(PlayUI::Loss::PoliceContact);
}

void GamePlay::OnTriggerEnter(engine::GameObject& other) {
    if (!other.compareTag("BusCheck")) return;
    setFrozen(true);
    heldAtGate_ = true;
    // Switching the check object off makes it work once; the released vehicle would otherwise
    // start inside a live trigger.
    other.setActive(false);
    if (PlayUI* ui = PlayUI::instance(engine())) ui->showDialoguePanel();
}

void GamePlay::OnTriggerStay(engine::GameObject& other) {
    if (!other.compareTag("Parking")) return;
    // Nothing is won behind the pause panel: the gauge holds until Resume.
    if (PlayUI* ui = PlayUI::instance(engine()); ui && ui->paused()) return;
    // The call that takes the gauge past 1 only fills it; the win is reported by the next call, so
    // the vehicle must still be in the bay then.
    if (ParkingTime < 1.0f) {
        ParkingTime += kParkingStep;
        if (engine::Image* img = ParkingImage.get()) img->setFillAmount(ParkingTime);
    } else if (ParkingTime > 1.0f) {
        // Disabling the bay's collider reports the vehicle leaving it at once;
        // the gauge stays full for the win.
        parked_ = true;
        if (auto* col = other.getComponent<physics::Collider>()) col->setEnabled(false);
        if (PlayUI* ui = PlayUI::instance(engine())) ui->LevelComplete();
    }
}

void GamePlay::OnTriggerExit(engine::GameObject& other) {
    if (!other.compareTag("Parking") || parked_) return;
    ParkingTime = 0;
    if (engine::Image* img = ParkingImage.get()) img->setFillAmount(0);
}
