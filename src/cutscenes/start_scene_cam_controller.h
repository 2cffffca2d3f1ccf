#pragma once

#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui.h"

// The opening story's two-speaker conversation: types each line one
// character per 0.01 s of real time, holds it 4 s, then hands over.
class StartSceneCamController : public engine::Component {
    CONVOY_COMPONENT(StartSceneCamController)
public:
    std::vector<std::string> sequenceWiseDialogues;
    engine::Ref<engine::GameObject> DialoguePanel;
    std::string firstPerson;
    std::string secondPerson;
    engine::Ref<engine::Text> NameText;
    engine::Ref<engine::Text> DialogueText;
    bool goNext = false;

    void Awake() override;
    void DealingStartEvent();
    engine::Routine StartConversation();
    void FinishConversation();

private:
    std::string typed_;
};
