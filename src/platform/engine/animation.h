#pragma once

// Keyframed animation: an Animator holds named states, each a set of tracks
// that move, turn, scale or colour its object or a child, and plays one state
// at a time in game time. The animation system advances every animator once
// per frame, after tweens (FramePhase::Animation); a disabled animator freezes.
//
// Skinned meshes: when the animator's object or one of its children has a
// MeshRenderer with a skinned mesh, a state also plays the mesh's clip of
// the state's `clip` name (its own name without one) at `speed`, looping as
// the state does, cross-fading from the pose on show over kClipFade seconds.
// The pose is evaluated here, headless too, into the renderer's `pose`; the
// children of the skinned object at a joint's path ("Hips/Torso/ArmR") take
// that joint's animated local transform, so what hangs from them follows.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/named_enum.h"
#include "platform/engine/ref.h"

namespace engine {

class Engine;

enum class TrackProperty { Position, Rotation, Scale, Color };
CONVOY_NAMED_ENUM(TrackProperty, "track property", {TrackProperty::Position, "position"},
                  {TrackProperty::Rotation, "rotation"}, {TrackProperty::Scale, "scale"},
                  {TrackProperty::Color, "color"});

struct AnimationKey {
    float time = 0;
    Vec3 vec{};  // position (local), rotation (local Euler degrees), scale (local)
    Color color; // colour of the target's Image, Text or MeshRenderer
};

struct AnimationTrack {
    std::string path; // "" for the animator's own object, else a child path "Door/Panel"
    TrackProperty property = TrackProperty::Position;
    std::vector<AnimationKey> keys; // ascending time
    Ref<GameObject> target;         // found when the states are set
};

struct AnimationState {
    std::string name;
    float duration = 1; // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::string clip;    // the skinned mesh's clip to play; empty: the clip named like the state
    float speed = 1;     // the clip's playback rate
    bool durationSet = false; // false: a state without tracks lasts as long as its clip

    const std::string& clipName() const { return clip.empty() ? name : clip; }
};

inline constexpr float kClipFade = 0.2f; // seconds of cross-fade between two clips

struct SkinPlayback;

class Animator : public Component {
    CONVOY_COMPONENT(Animator)
public:
    std::vector<AnimationState> states;
    std::string defaultState; // played on the first frame when set and nothing played before

    // Starts `state` from its beginning (its first keys apply at once). An
    // unknown name writes a warning line and changes nothing. Returns whether it started.
    bool play(const std::string& state);
    void playState(const std::string& state) { play(state); }
    const std::string& lastPlayedState() const { return last_; }
    // True while a state plays: a looping one until another replaces it, a
    // one-off until its duration has passed.
    bool isPlaying() const { return current_ >= 0 && playing_; }
    float stateTime() const { return time_; }
    const AnimationState* state(std::string_view name) const;
    // The clip now shown on the skinned mesh ("" when none) and its time in seconds.
    const std::string& clip() const { return clipName_; }
    float clipTime() const { return clipTime_; }

    // Moves the current state on by `dt` game seconds and applies it (the
    // animation system calls this each frame for enabled animators).
    void advance(double dt);

    void Start() override;
    void OnEnable() override;

private:
    void apply();
    void startClip(const AnimationState& s);
    void advanceClip(float dt);

    int current_ = -1; // index into states
    std::string last_;
    float time_ = 0;
    float duration_ = 0; // of the current state, its clip's when it has no duration of its own
    bool playing_ = false;
    bool registered_ = false;
    std::shared_ptr<SkinPlayback> skins_;
    std::string clipName_;
    float clipTime_ = 0;
};

// Installs the per-frame evaluation into `engine` (once; later calls do
// nothing). The scene loader installs it; an Animator does on first use too.
void installAnimationSystem(Engine& engine);

} // namespace engine
