#pragma once

#include <cstdint>
#include <iterator>

#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "screens/game_scene.h"

// The publishers whose privacy-policy page the consent screen knows.
enum class Publisher : std::int32_t {
    KESTRELPLAY = 1,
};

namespace screens {
inline constexpr std::pair<Publisher, const char*> kPublisherNames[] = {{Publisher::KESTRELPLAY, "KESTRELPLAY"}};
}
namespace engine {
template <>
struct FieldCodec<Publisher> {
    static constexpr const char* name = "publisher";
    using Codec = screens::NameOrNumberCodec<Publisher, std::size(screens::kPublisherNames)>;
    static Json toJson(Publisher v) { return Codec::toJson(v, screens::kPublisherNames); }
    static Publisher fromJson(const Json& j, const RefResolver& r) {
        return Codec::fromJson(j, r, name, screens::kPublisherNames);
    }
};
} // namespace engine

// The first screen: asks the player to agree to data processing, links the
// privacy policy, and moves on once the player agrees. A stored agreement
// moves on by itself a tenth of a second after the screen opens.
class GDPRConsent : public engine::Component {
    CONVOY_COMPONENT(GDPRConsent)
public:
    static constexpr const char* TAG_GRPD = "GDPR_Consent";

    // Configured
    Publisher publisher = Publisher::KESTRELPLAY;
    GameScene nextScene = GameScene::MAINMENU;
    engine::Ref<engine::GameObject> popup;         // may be empty: no drop
    engine::Ref<engine::GameObject> popupEndPoint; // the panel's resting height

    void OnIAgreeButtonClicked();
    void OnPrivacyPolicyButtonClicked();
    void SetViewContents();

    void Start() override;
};
