/*
 * Records engine callbacks as text in one journal shared by the whole process and lets a test
 * attach code to them. A callback that is noted writes its entry first and runs its hook second,
 * so entries made inside the hook follow it. The reflection tables let tests reach fields and
 * methods by name. The fixture empties the journal when it is built and drops the hooks in
 * TearDown, while its engine still exists.
 */
#include "unit/engine/probe.h"

#include <algorithm>

#include "platform/engine/single_live.h"

namespace enginetest {

std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// The size test comes first because the subtraction in compare would wrap for an entry shorter
// than the suffix. An empty suffix matches every entry.
std::vector<std::string> journalOf(const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& e : journal())
        if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(e);
    return out;
}

std::vector<Probe*>& Probe::alive() {
    static std::vector<Probe*> v;
    return v;
}

// alive() holds raw pointers, so constructor and destructor must stay paired, or TearDown would
// touch a dead Probe.
Probe::Probe() { alive().push_back(this); }
Probe::~Probe() { std::erase(alive(), this); }

void Probe::clearHooks() {
    onAwake = onEnable = onStart = onUpdate = onFixedUpdate = onLateUpdate = onDisable = onDestroy = onPing = nullptr;
}

// A Probe built without a game object has no name to print, so its entry starts with "?".
void Probe::note(const std::string& what) {
    journal().push_back((hasObject() ? gameObject().name() : std::string("?")) + "." + what);
}

static void run(const Probe::Hook& h, Probe& p) {
    if (h) h(p);
}

void Probe::Awake() { note("Awake"); run(onAwake, *this); }
void Probe::OnEnable() { note("OnEnable"); run(onEnable, *this); }
void Probe::Start() { note("Start"); run(onStart, *this); }
void Probe::Update() {
    ++updates;
    note("Update");
    run(onUpdate, *this);
}
// Writes no journal entry, and neither does LateUpdate; tests see this one through fixedUpdates or
// its hook.
void Probe::FixedUpdate() {
    ++fixedUpdates;
    run(onFixedUpdate, *this);
}
void Probe::LateUpdate() { run(onLateUpdate, *this); }
void Probe::OnDisable() { note("OnDisable"); run(onDisable, *this); }
void Probe::OnDestroy() { note("OnDestroy"); run(onDestroy, *this); }
void Probe::OnApplicationQuit() { note("Quit"); }

void Probe::Ping() {
    ++hits;
    note("Ping");
    run(onPing, *this);
}
void Probe::Pong() { note("Pong"); }
void Probe::Tick() { note("Tick"); }

// Each note comes before the wait, so the routine waits once more after Blink3 and ends on the
// resume after that.
engine::Routine Probe::Blink() {
    for (int i = 1; i <= 3; ++i) {
        note("Blink" + std::to_string(i));
        co_await engine::nextFrame();
    }
}

// A computed entry has only a getter, so writing updates by name is refused, while field and state
// entries accept values.
CONVOY_REFLECT(Probe) {
    r.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("precise", &Probe::precise)
        .field("flag", &Probe::flag)
        .field("label", &Probe::label)
        .field("offset", &Probe::offset)
        .field("tint", &Probe::tint)
        .field("steps", &Probe::steps)
        .field("target", &Probe::target)
        .field("partner", &Probe::partner)
        .state("hits", &Probe::hits)
        .computed("updates", [](const Probe& p) { return engine::Json(p.updates); })
        .method("Ping", &Probe::Ping)
        .method("Pong", &Probe::Pong)
        .method("Tick", &Probe::Tick)
        .method("SetCount", &Probe::SetCount)
        .method("SetSpeed", &Probe::SetSpeed)
        .method("SetLabel", &Probe::SetLabel)
        .routine("Blink", &Probe::Blink);
}

CONVOY_REFLECT(SubProbe) { r.inherit<Probe>(); }

CONVOY_REFLECT(FixedOnly) {}
CONVOY_REFLECT(QuietLate) {}
CONVOY_REFLECT(FixedOnlyChild) { r.inherit<FixedOnly>(); }

void Keeper::Awake() { claimed = engine::SingleLive<Keeper, engine::FirstClaimWins>::claim(this); }

CONVOY_REFLECT(Keeper) { r.state("serial", &Keeper::serial); }

void EngineFixture::TearDown() {
    // Hooks capture the test's locals; the engine's teardown must not run them.
    for (Probe* p : Probe::alive()) p->clearHooks();
    engine::SingleLive<Keeper, engine::FirstClaimWins>::reset(eng);
}

Probe* EngineFixture::spawn(const std::string& name, bool active, engine::GameObject* parent) {
    engine::GameObject* o = eng.createObject(name, parent);
    // Set before the Probe is added, so the component joins an object already in its wanted state.
    o->setActive(active);
    return o->addComponent<Probe>();
}

bool EngineFixture::logged(engine::LogLevel level, const std::string& fragment) const {
    auto& lines = const_cast<engine::Engine&>(eng).log().lines();
    return std::any_of(lines.begin(), lines.end(), [&](const engine::LogLine& l) {
        return l.level == level && l.text.find(fragment) != std::string::npos;
    });
}

} // namespace enginetest
