/*
 * Runs the two-speaker conversation as one routine that opens the panel, types the lines in order
 * and closes the panel again. DealingStartEvent starts it from outside, and the routine itself
 * calls FinishConversation, which hands the screen over. With no lines it finishes at once, so the
 * story still ends.
 */
#include "cutscenes/start_scene_cam_controller.h"

#include "cutscenes/sequencing.h"
#include "platform/engine/engine.h"
#include "platform/engine/reflection.h"

CONVOY_REFLECT(StartSceneCamController) {
    r.field("sequenceWiseDialogues", &StartSceneCamController::sequenceWiseDialogues)
        .field("DialoguePanel", &StartSceneCamController::DialoguePanel)
        .field("firstPerson", &StartSceneCamController::firstPerson)
        .field("secondPerson", &StartSceneCamController::secondPerson)
        .field("NameText", &StartSceneCamController::NameText)
        .field("DialogueText", &StartSceneCamController::DialogueText)
        .state("goNext", &StartSceneCamController::goNext)
        .method("DealingStartEvent", &StartSceneCamController::DealingStartEvent)
        .routine("StartConversation", &StartSceneCamController::StartConversation)
        .method("FinishConversation", &StartSceneCamController::FinishConversation);
}

namespace {
constexpr double kCharacterSeconds = 0.01;
constexpr double kLineHoldSeconds = 4.0;
} // namespace

void StartSceneCamController::Awake() {
    goNext = false;
    if (engine::GameObject* p = DialoguePanel.get()) p->setActive(false);
}

void StartSceneCamController::DealingStartEvent() { startRoutine("StartConversation"); }

engine::Routine StartSceneCamController::StartConversation() {
    if (engine::GameObject* p = DialoguePanel.get()) p->setActive(true);
    for (std::size_t i = 0; i < sequenceWiseDialogues.size(); ++i) {
        typed_.clear();
        if (engine::Text* name = NameText.get()) name->text = i % 2 == 0 ? firstPerson : secondPerson;
        // The copy keeps the text valid across the waits below, whatever happens to the vector
        // meanwhile.
        const std::string line = sequenceWiseDialogues[i];
        for (char ch : line) {
            typed_.push_back(ch);
            if (engine::Text* text = DialogueText.get()) text->text = typed_;
            // A line of 50 characters takes at least 0.5 s to type, before the 4 s hold.
            co_await engine::waitRealSeconds(kCharacterSeconds);
        }
        // Empties only the buffer; the label keeps the full line during the hold.
        typed_.clear();
        co_await engine::waitRealSeconds(kLineHoldSeconds);
    }
    FinishConversation();
}

void StartSceneCamController::FinishConversation() {
    if (engine::GameObject* p = DialoguePanel.get()) p->setActive(false);
    goNext = true;
    cutscene::handOff(engine());
}
