/*
 * Simulates two ad networks over one shared core, which holds the clock, a queue of scheduled work
 * and the single slot for a full-screen card. Ad objects turn loads and shows into queue entries,
 * and SimulatedAds::update() advances the clock and fires the entries that are due, so events and
 * result callbacks come from there and not from the call that caused them. A show passes through
 * present(), which takes the slot and queues the viewer's action, and endCard() later frees the
 * slot and runs the ad's ending. The networks share ownership of the core while the ads hold it
 * weakly, so an ad kept by the game after the simulation is gone does nothing when called.
 */
#include "platform/ads/simulated_ads.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <utility>

namespace ads {

std::string_view toString(BannerPosition position) {
    return position == BannerPosition::Bottom ? "bottom" : "top";
}

const char* toString(ShowResult result) {
    switch (result) {
    case ShowResult::Failed: return "failed";
    case ShowResult::Skipped: return "skipped";
    case ShowResult::Finished: return "finished";
    }
    // Reached only by a value outside the enumerators; it keeps the function returning a valid
    // string.
    return "failed";
}

const char* toString(CardKind kind) {
    switch (kind) {
    case CardKind::Interstitial: return "interstitial";
    case CardKind::RewardedVideo: return "rewarded video";
    case CardKind::VideoAd: return "video ad";
    }
    return "interstitial";
}

namespace detail {

// Timestamps within this of each other count as equal, so that a latency of
// 0.5 s is reached after 30 frames of 1/60 s despite rounding.
constexpr double kTimeSlack = 1e-9;

// Declared ahead because the core lists banners weakly, while the banner class needs the complete
// core.
class SimBanner;

// The closures stored here may capture the core by raw pointer, since queue and card are members
// of the core and die with it. A shared pointer in them would make the core own itself and never
// be freed.
struct SimCore {
    SimulationSettings settings;
    SimulatedAds::Logger logger;
    double now = 0;
    bool inUpdate = false;

    // `due` is an absolute time on the simulated clock. `seq` is both the handle for cancel() and
    // the tie-breaker between equal due times; `owner` lets an ad drop all its work in one go.
    struct Pending {
        double due;
        std::uint64_t seq;
        std::uint64_t owner;
        std::function<void()> fire;
    };
    std::vector<Pending> pending;
    // Starts at 1 so that 0 can stand for "nothing scheduled" in loadSeq_ and viewerSeq.
    std::uint64_t nextSeq = 1;
    std::uint64_t nextOwner = 1;

    // The full-screen card on screen, if any.
    struct Card {
        CardKind kind;
        std::string id;
        std::uint64_t owner;
        double shownAt;
        // Handle of the viewer's queued action; 0 with ViewerAction::Manual and once the viewer
        // has closed the card.
        std::uint64_t viewerSeq = 0;
        // Set between the viewer's close and the next update. The card is no longer displayed
        // then, but it still holds the slot, so another show is refused until its ending has run.
        bool closeRequested = false;
        // Holds a reference to the ad where there is one, which keeps that ad alive until its card
        // is gone.
        std::function<void(bool watched)> end;
        int creative = 0; // which house ad it shows
    };
    std::optional<Card> card;
    int cardsShown = 0; // each card shows the next house ad

    // Weak, so that listing a banner does not keep it on screen after the game lets go of it.
    std::vector<std::weak_ptr<SimBanner>> banners; // creation order

    bool focused = true;
    // Written by interstitials and by default-placement videos alike, so the interval cap spans
    // both networks. Empty until the first one comes up, and until then the interval does not
    // apply.
    std::optional<double> lastInterstitial; // when the last interstitial came up

    // Why an interstitial may not be served now (a frequency cap), or "".
    std::string interstitialCap() const {
        // The first cap that applies gives the reason. With a start delay of 60 and an interval of
        // 180, nothing is served before 60 s; if one comes up at 70 s, the next is allowed from
        // 250 s, counted from when it appeared and not from when it closed.
        std::ostringstream why;
        if (!focused && !settings.interstitialWhileUnfocused) {
            why << "the window is not focused";
        } else if (now + kTimeSlack < settings.interstitialStartDelay) {
            why << "none in the first " << settings.interstitialStartDelay << " s";
        } else if (lastInterstitial && now + kTimeSlack < *lastInterstitial + settings.interstitialInterval) {
            why << "one per " << settings.interstitialInterval << " s";
        }
        return why.str();
    }

    void log(const std::string& line) const {
        if (logger) logger(line);
    }

    std::uint64_t newOwner() { return nextOwner++; }

    // A delay of 0 means the next update, or the one after the current update when called from a
    // handler. The returned number stays valid for cancel() even after the entry has fired; it
    // then matches nothing.
    std::uint64_t schedule(double delay, std::uint64_t owner, std::function<void()> fire) {
        const std::uint64_t seq = nextSeq++;
        pending.push_back({now + delay, seq, owner, std::move(fire)});
        return seq;
    }

    void cancel(std::uint64_t seq) {
        if (seq == 0) return;
        std::erase_if(pending, [&](const Pending& p) { return p.seq == seq; });
    }

    // For an ad this covers a load in progress, the opening event and the viewer's action.
    void cancelOwner(std::uint64_t owner) {
        std::erase_if(pending, [&](const Pending& p) { return p.owner == owner; });
    }

    // Puts a card up unless one is already there. `open` runs at the next
    // update; the viewer's action is scheduled from the settings.
    bool present(CardKind kind, std::string id, std::uint64_t owner, std::function<void()> open,
                 std::function<void(bool watched)> end) {
        // The refusal comes before anything is queued or counted, so the caller's ad is left
        // untouched and can be shown later.
        if (card) return false;
        card = Card{kind, std::move(id), owner, now, 0, false, std::move(end)};
        card->creative = cardsShown++;
        // Queued before the viewer's action so that it has the lower number: with
        // ViewerAction::Close both are due at once, and opening must still fire before the ending.
        schedule(0, owner, std::move(open));
        const double view = settings.viewSeconds;
        switch (settings.viewer) {
        case ViewerAction::Finish: card->viewerSeq = schedule(view, owner, [this] { endCard(true); }); break;
        case ViewerAction::Skip: card->viewerSeq = schedule(view, owner, [this] { endCard(false); }); break;
        case ViewerAction::Close: card->viewerSeq = schedule(0, owner, [this] { endCard(false); }); break;
        case ViewerAction::Manual: break;
        }
        return true;
    }

    // Measured from when the card came up: with viewSeconds 3 and a card shown at 10 s, this turns
    // true at 13 s.
    bool watchedSoFar() const { return card && now - card->shownAt + kTimeSlack >= settings.viewSeconds; }

    // Takes the card down and runs its ending; only called from update().
    void endCard(bool watched) {
        if (!card) return;
        // The ending is moved out and the slot freed before it runs, so a handler reacting to the
        // close can show the next ad straight away.
        auto end = std::move(card->end);
        // endCard() acts on whichever card is up, so an action left in the queue could take down a
        // later card. When the action itself led here it has already left the queue, and this does
        // nothing.
        cancel(card->viewerSeq);
        card.reset();
        if (end) end(watched);
    }

    // Removes an owner's card without any event (its ad was destroyed).
    void dropCard(std::uint64_t owner) {
        if (card && card->owner == owner) {
            cancel(card->viewerSeq);
            card.reset();
        }
    }

    void update(double dt) {
        // A handler that calls update() would advance the clock and fire entries in the middle of
        // the running loop.
        if (inUpdate) {
            log("Ads: nested update ignored");
            return;
        }
        if (!std::isfinite(dt) || dt < 0) dt = 0;
        inUpdate = true;
        // The clock moves by the whole step before anything fires, so handlers see the end of the
        // frame. With a step of 2 s, a load due at 0.5 s completes with `now` at 2, and a 3 s view
        // begun by its handler ends at 5 s.
        now += dt;
        // Without this limit, a handler that keeps queuing work with no delay would hold the loop
        // forever.
        const std::uint64_t firstNew = nextSeq; // scheduled from here on waits for the next update
        for (;;) {
            // Searches afresh on every pass, because the entry just fired may have added or
            // cancelled others.
            auto best = pending.end();
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                if (it->seq >= firstNew || it->due > now + kTimeSlack) continue;
                if (best == pending.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq))
                    best = it;
            }
            if (best == pending.end()) break;
            // Taken out of the queue before the call: the handler may change the vector, which
            // would invalidate the iterator and the stored function.
            std::function<void()> fire = std::move(best->fire);
            pending.erase(best);
            fire();
        }
        inUpdate = false;
    }
};

namespace {

// Child-directed treatment has three states, and an unset one adds nothing. A test request marked
// child-directed gives ", test request, child-directed".
std::string requestNote(const AdRequest& request) {
    std::string note;
    if (request.isTestRequest()) note += ", test request";
    if (const auto child = request.childDirectedTreatment()) note += *child ? ", child-directed" : ", not child-directed";
    return note;
}

// Stream formatting drops trailing zeros, so 1.0 is logged as "1", where std::to_string would give
// "1.000000".
std::string formatAmount(double amount) {
    std::ostringstream out;
    out << amount;
    return out.str();
}

} // namespace

// Must be owned by a shared_ptr, since loadAd() takes shared_from_this(). That reference keeps the
// banner alive until its load completes, even if the game has dropped it.
class SimBanner : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    SimBanner(const std::shared_ptr<SimCore>& core, std::string unitId, BannerPosition position)
        : core_(core), owner_(core->newOwner()), unitId_(std::move(unitId)), position_(position) {}

    void loadAd(const AdRequest& request) override {
        const auto core = core_.lock();
        if (!core || destroyed_) return;
        // A new request replaces the one in progress, so two quick calls lead to one loaded or
        // failed event.
        core->cancel(loadSeq_);
        // Outcome and message are fixed at the request; settings changed during the latency affect
        // later loads only.
        const bool fills = core->settings.bannerFills;
        const std::string message = core->settings.failMessage;
        core->log("Ads: banner loading at " + std::string(toString(position_)) + " (unit " + unitId_ +
                  requestNote(request) + ")");
        loadSeq_ = core->schedule(core->settings.loadLatency, owner_,
                                  [self = shared_from_this(), fills, message] { self->finishLoad(fills, message); });
    }

    // Before a load has succeeded this only records the wish, and finishLoad() then brings the
    // banner up.
    void show() override {
        const bool was = visible();
        wantVisible_ = true;
        if (!was && visible()) logLine("Ads: banner shown at ");
    }

    void hide() override {
        const bool was = visible();
        wantVisible_ = false;
        if (was) logLine("Ads: banner hidden at ");
    }

    void destroy() override {
        if (destroyed_) return;
        // Visibility has to be read before the flag is set, as visible() is false for a destroyed
        // banner.
        const bool was = visible();
        destroyed_ = true;
        if (const auto core = core_.lock()) core->cancelOwner(owner_);
        loadSeq_ = 0;
        if (was) logLine("Ads: banner removed at ");
    }

    const std::string& unitId() const override { return unitId_; }
    BannerPosition position() const override { return position_; }
    bool visible() const { return loaded_ && wantVisible_ && !destroyed_; }

private:
    void finishLoad(bool fills, const std::string& message) {
        // Cleared before the events, because a handler may call loadAd() and store a new number
        // here.
        loadSeq_ = 0;
        // A failed refresh leaves loaded_ alone, so a banner that loaded earlier stays on screen.
        if (!fills) {
            logLine("Ads: banner failed to load at ", ": " + message);
            failedToLoad.raise(message);
            return;
        }
        const bool was = visible();
        loaded_ = true;
        logLine("Ads: banner loaded at ");
        if (!was && visible()) logLine("Ads: banner shown at ");
        loaded.raise();
    }

    void logLine(const std::string& head, const std::string& tail = {}) const {
        if (const auto core = core_.lock())
            core->log(head + std::string(toString(position_)) + " (unit " + unitId_ + ")" + tail);
    }

    std::weak_ptr<SimCore> core_;
    std::uint64_t owner_;
    std::string unitId_;
    BannerPosition position_;
    std::uint64_t loadSeq_ = 0;
    bool loaded_ = false;
    // True from the start: a banner appears by itself once loaded, unless hide() came first.
    bool wantVisible_ = true;
    bool destroyed_ = false;
};

namespace {

// Moves from Idle through Loading, Loaded and Showing back to Idle; a failed load also returns to
// Idle, and Destroyed is final. Needs a shared_ptr owner, as its queued work refers to it by
// shared_from_this().
class SimInterstitial final : public InterstitialAd, public std::enable_shared_from_this<SimInterstitial> {
public:
    SimInterstitial(const std::shared_ptr<SimCore>& core, std::string unitId)
        : core_(core), owner_(core->newOwner()), unitId_(std::move(unitId)) {}

    void loadAd(const AdRequest& request) override {
        const auto core = core_.lock();
        if (!core || state_ == State::Destroyed) return;
        if (state_ == State::Showing) {
            core->log("Ads: interstitial load ignored while it is showing (unit " + unitId_ + ")");
            return;
        }
        core->cancel(loadSeq_);
        // Loading again gives up an ad that was already loaded: isLoaded() is false until the new
        // request succeeds.
        state_ = State::Loading;
        // A capped request still takes the full latency and ends in failedToLoad with the usual
        // message; the cap itself is named only in the log.
        const std::string cap = core->interstitialCap();
        const bool fills = core->settings.interstitialFills && cap.empty();
        const std::string message = core->settings.failMessage;
        core->log("Ads: interstitial loading (unit " + unitId_ + requestNote(request) + ")");
        if (!cap.empty()) core->log("Ads: interstitial request capped, no fill: " + cap + " (unit " + unitId_ + ")");
        loadSeq_ = core->schedule(core->settings.loadLatency, owner_,
                                  [self = shared_from_this(), fills, message] { self->finishLoad(fills, message); });
    }

    bool isLoaded() const override { return state_ == State::Loaded; }

    void show() override {
        const auto core = core_.lock();
        if (!core || state_ == State::Destroyed) return;
        if (state_ != State::Loaded) {
            core->log("Ads: interstitial not ready (unit " + unitId_ + ")");
            return;
        }
        // Checked again because the cap may have begun after the load, for instance when another
        // interstitial came up meanwhile. The ad stays Loaded and no event follows, so the game
        // can retry later.
        if (const std::string cap = core->interstitialCap(); !cap.empty()) {
            core->log("Ads: interstitial not shown, capped: " + cap + " (unit " + unitId_ + ")");
            return;
        }
        auto self = shared_from_this();
        const bool up = core->present(
            CardKind::Interstitial, unitId_, owner_, [self] { self->opening.raise(); },
            [self](bool) { self->finishShow(); });
        if (!up) {
            core->log("Ads: interstitial not shown, another ad is on screen (unit " + unitId_ + ")");
            return;
        }
        state_ = State::Showing;
        core->lastInterstitial = core->now;
        core->log("Ads: interstitial shown (unit " + unitId_ + ")");
    }

    void destroy() override {
        const auto core = core_.lock();
        if (state_ == State::Destroyed) return;
        state_ = State::Destroyed;
        loadSeq_ = 0;
        if (!core) return;
        // Drops the queued opening and ending along with any load, so a destroyed ad raises
        // neither opening nor closed; dropCard() then frees the slot for others.
        core->cancelOwner(owner_);
        core->dropCard(owner_);
        core->log("Ads: interstitial destroyed (unit " + unitId_ + ")");
    }

    const std::string& unitId() const override { return unitId_; }

private:
    enum class State { Idle, Loading, Loaded, Showing, Destroyed };

    void finishLoad(bool fills, const std::string& message) {
        const auto core = core_.lock();
        loadSeq_ = 0;
        if (!core) return;
        if (!fills) {
            state_ = State::Idle;
            core->log("Ads: interstitial failed to load (unit " + unitId_ + "): " + message);
            failedToLoad.raise(message);
            return;
        }
        state_ = State::Loaded;
        core->log("Ads: interstitial loaded (unit " + unitId_ + ")");
        loaded.raise();
    }

    void finishShow() {
        // Set before closed is raised, since loadAd() ignores requests while Showing and a closed
        // handler commonly loads the next ad.
        state_ = State::Idle; // shown once per load
        if (const auto core = core_.lock()) core->log("Ads: interstitial closed (unit " + unitId_ + ")");
        closed.raise();
    }

    std::weak_ptr<SimCore> core_;
    std::uint64_t owner_;
    std::string unitId_;
    std::uint64_t loadSeq_ = 0;
    State state_ = State::Idle;
};

// One object serves successive ad units, and a new load may start while a video is up. What
// belongs to the running show is therefore copied when it starts.
class SimRewardedVideo final : public RewardedVideoAd, public std::enable_shared_from_this<SimRewardedVideo> {
public:
    explicit SimRewardedVideo(const std::shared_ptr<SimCore>& core) : core_(core), owner_(core->newOwner()) {}

    void loadAd(const AdRequest& request, const std::string& unitId) override {
        const auto core = core_.lock();
        if (!core) return;
        core->cancel(loadSeq_);
        loaded_ = false;
        unitId_ = unitId;
        const bool fills = core->settings.rewardedFills;
        const std::string message = core->settings.failMessage;
        core->log("Ads: rewarded video loading (unit " + unitId_ + requestNote(request) + ")");
        loadSeq_ = core->schedule(core->settings.loadLatency, owner_,
                                  [self = shared_from_this(), fills, message] { self->finishLoad(fills, message); });
    }

    bool isLoaded() const override { return loaded_; }

    void show() override {
        const auto core = core_.lock();
        if (!core) return;
        if (!loaded_) {
            core->log("Ads: rewarded video not ready (unit " + unitId_ + ")");
            return;
        }
        // Reward and unit travel with the ending, so neither new settings nor a loadAd() for
        // another unit changes what this viewing pays or logs.
        auto self = shared_from_this();
        const Reward reward{core->settings.rewardType, core->settings.rewardAmount};
        const std::string unit = unitId_;
        const bool up = core->present(
            CardKind::RewardedVideo, unit, owner_, [self] { self->opening.raise(); },
            [self, reward, unit](bool watched) { self->finishShow(watched, reward, unit); });
        if (!up) {
            core->log("Ads: rewarded video not shown, another ad is on screen (unit " + unitId_ + ")");
            return;
        }
        // Cleared only after the card is up; a refused show keeps the video loaded.
        loaded_ = false; // one show per load
        core->log("Ads: rewarded video shown (unit " + unitId_ + ")");
    }

private:
    void finishLoad(bool fills, const std::string& message) {
        const auto core = core_.lock();
        loadSeq_ = 0;
        if (!core) return;
        if (!fills) {
            core->log("Ads: rewarded video failed to load (unit " + unitId_ + "): " + message);
            failedToLoad.raise(message);
            return;
        }
        loaded_ = true;
        core->log("Ads: rewarded video loaded (unit " + unitId_ + ")");
        loaded.raise();
    }

    void finishShow(bool watched, const Reward& reward, const std::string& unit) {
        const auto core = core_.lock();
        // The reward is raised before closed, so a closed handler can already count on it.
        if (watched) {
            if (core)
                core->log("Ads: rewarded video watched, reward " + formatAmount(reward.amount) + " " + reward.type +
                          " (unit " + unit + ")");
            rewarded.raise(reward);
        }
        if (core) core->log("Ads: rewarded video closed (unit " + unit + ")");
        closed.raise();
    }

    std::weak_ptr<SimCore> core_;
    std::uint64_t owner_;
    std::string unitId_;
    std::uint64_t loadSeq_ = 0;
    bool loaded_ = false;
};

class SimUnitNetwork final : public AdUnitNetwork {
public:
    explicit SimUnitNetwork(const std::shared_ptr<SimCore>& core)
        : core_(core), rewarded_(std::make_shared<SimRewardedVideo>(core)) {}

    std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize, BannerPosition position) override {
        auto banner = std::make_shared<SimBanner>(core_, unitId, position);
        // Expired entries are removed whenever a banner is created, which keeps the list from
        // growing. Appending preserves creation order, on which display() relies to find the
        // newest.
        std::erase_if(core_->banners, [](const std::weak_ptr<SimBanner>& b) { return b.expired(); });
        core_->banners.push_back(banner);
        return banner;
    }

    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override {
        return std::make_shared<SimInterstitial>(core_, unitId);
    }

    RewardedVideoAd& rewardedVideo() override { return *rewarded_; }

private:
    std::shared_ptr<SimCore> core_;
    std::shared_ptr<SimRewardedVideo> rewarded_;
};

// Only a label for the card and the log: the cap depends on whether a placement was passed, not on
// its name.
constexpr const char* kDefaultPlacement = "video";

class SimVideoNetwork final : public VideoNetwork {
public:
    explicit SimVideoNetwork(const std::shared_ptr<SimCore>& core) : core_(core), owner_(core->newOwner()) {}

    // The first call with a non-empty id wins. An empty id leaves the network uninitialised, so a
    // later call can still succeed.
    void initialize(const std::string& gameId, bool testMode) override {
        if (initialized_) {
            core_->log("Ads: video network already initialised, ignored (game " + gameId + ")");
            return;
        }
        if (gameId.empty()) {
            core_->log("Ads: video network not initialised: empty game id");
            return;
        }
        initialized_ = true;
        // With a latency of 0.5 s, initialising at 1 s makes videos ready from 1.5 s.
        readyAt_ = core_->now + core_->settings.loadLatency;
        core_->log("Ads: video network initialised (game " + gameId + (testMode ? ", test mode)" : ")"));
    }

    bool isInitialized() const override { return initialized_; }

    // The placement makes no difference, and videoReady is read anew at each call. Caps are not
    // considered, so show() can still report Failed after this returned true.
    bool isReady(const std::optional<std::string>&) const override {
        return initialized_ && core_->settings.videoReady && core_->now + kTimeSlack >= readyAt_;
    }

    void show(const std::optional<std::string>& placement, ShowOptions options) override {
        const std::string name = placement.value_or(kDefaultPlacement);
        // Shared because present() consumes the ending closure even when it refuses the card, and
        // the failure path below still needs the callback.
        auto callback = std::make_shared<std::function<void(ShowResult)>>(std::move(options.resultCallback));
        std::string reason;
        // The default placement serves interstitial videos, which are capped;
        // named placements (rewarded videos) are not.
        const std::string cap = placement ? std::string() : core_->interstitialCap();
        // The first matching reason is the one logged; the callback receives just
        // ShowResult::Failed.
        if (!initialized_) {
            reason = "not initialised";
        } else if (!cap.empty()) {
            reason = "capped: " + cap;
        } else if (!isReady(placement)) {
            reason = "no video ready";
        } else {
            const bool up = core_->present(
                CardKind::VideoAd, name, owner_, [] {},
                [core = core_.get(), name, callback](bool watched) {
                    const ShowResult result = watched ? ShowResult::Finished : ShowResult::Skipped;
                    core->log("Ads: video ad " + std::string(toString(result)) + " (placement " + name + ")");
                    if (*callback) (*callback)(result);
                });
            if (up) {
                if (!placement) core_->lastInterstitial = core_->now;
                core_->log("Ads: video ad shown (placement " + name + ")");
                return;
            }
            reason = "another ad is on screen";
        }
        core_->log("Ads: video ad failed to show (placement " + name + "): " + reason);
        // Deferred so that a failure, like a success, never reaches the callback before show() has
        // returned.
        core_->schedule(0, owner_, [callback] {
            if (*callback) (*callback)(ShowResult::Failed);
        });
    }

private:
    std::shared_ptr<SimCore> core_;
    std::uint64_t owner_;
    bool initialized_ = false;
    double readyAt_ = 0;
};

} // namespace
} // namespace detail

SimulatedAds::SimulatedAds(SimulationSettings settings, Logger logger) : core_(std::make_shared<detail::SimCore>()) {
    core_->settings = std::move(settings);
    core_->logger = std::move(logger);
    unitNetwork_ = std::make_unique<detail::SimUnitNetwork>(core_);
    videoNetwork_ = std::make_unique<detail::SimVideoNetwork>(core_);
}

SimulatedAds::~SimulatedAds() {
    // Pending work holds the ads it will complete; drop it before the networks.
    core_->pending.clear();
    // The card's ending can hold its ad too. It is discarded without being run, so destruction
    // raises no event.
    core_->card.reset();
}

AdUnitNetwork& SimulatedAds::unitNetwork() { return *unitNetwork_; }
VideoNetwork& SimulatedAds::videoNetwork() { return *videoNetwork_; }

void SimulatedAds::update(double realSeconds) {
    // A handler may destroy this object during the update. The extra reference keeps the core
    // alive until the loop returns, and the destructor has emptied the queue by then, so the loop
    // ends.
    const std::shared_ptr<detail::SimCore> keep = core_;
    keep->update(realSeconds);
}

AdDisplay SimulatedAds::display() const {
    AdDisplay d;
    // A card the viewer has closed vanishes at once, although it holds the slot until the next
    // update.
    if (core_->card && !core_->card->closeRequested) {
        d.interstitialShowing = true;
        d.cardKind = core_->card->kind;
        d.interstitialUnitId = core_->card->id;
        d.secondsShown = core_->now - core_->card->shownAt;
        d.viewSeconds = core_->settings.viewSeconds;
        d.cardCreative = core_->card->creative;
    }
    for (const auto& weak : core_->banners) {
        const auto banner = weak.lock();
        if (!banner || !banner->visible()) continue;
        d.banners.push_back({banner->position(), banner->unitId()});
    }
    if (!d.banners.empty()) {
        d.bannerShowing = true;
        // The list follows creation order, so its last entry is the newest visible banner.
        d.pos = d.banners.back().position;
        d.bannerUnitId = d.banners.back().unitId;
    }
    return d;
}

bool SimulatedAds::closeInterstitial() {
    auto& card = core_->card;
    if (!card || card->closeRequested) return false;
    card->closeRequested = true;
    // Decided at the moment of closing. With viewSeconds 3, closing at 2.9 s counts as not watched
    // even if the next update moves the clock to 3.1 s.
    const bool watched = core_->watchedSoFar();
    // The close replaces the viewer's planned action, which must not fire as well.
    core_->cancel(card->viewerSeq);
    card->viewerSeq = 0;
    detail::SimCore* core = core_.get();
    core_->schedule(0, card->owner, [core, watched] { core->endCard(watched); });
    core_->log(std::string("Ads: ") + toString(card->kind) + " closed by the viewer (" + card->id + ")");
    return true;
}

void SimulatedAds::setFocused(bool focused) { core_->focused = focused; }
bool SimulatedAds::focused() const { return core_->focused; }

const SimulationSettings& SimulatedAds::settings() const { return core_->settings; }
// Loads in progress keep their outcome and due time, and a card already up keeps its queued viewer
// action and its reward. The caps are read at each request or show, so new ones take effect at
// once.
void SimulatedAds::setSettings(SimulationSettings settings) { core_->settings = std::move(settings); }
void SimulatedAds::setLogger(Logger logger) { core_->logger = std::move(logger); }
double SimulatedAds::now() const { return core_->now; }

} // namespace ads
