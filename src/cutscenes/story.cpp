/*
 * Interprets a story's table. The constructor flattens the nested steps into rows, and runStep
 * scans those rows for a name and performs the matches in order. Time passes only between steps: a
 * Next row, or a Black row with a follower, schedules a later runStep through a delayed call.
 * Field names are resolved when a row runs, not when the table is built.
 */
#include "cutscenes/story.h"

#include <algorithm>
#include <string>

#include "cutscenes/sequencing.h"

namespace cutscene {

CONVOY_REFLECT(Story) {
    r.field("blackScreen", &Story::blackScreen)
        .field("skipButton", &Story::skipButton)
        .method("OnClickSkipButton", &Story::OnClickSkipButton);
}

Table::Table(std::initializer_list<std::pair<const char*, std::initializer_list<Action>>> steps) {
    // A step listed with no actions leaves no row, so stepNames does not report it and it is not
    // registered as a method.
    for (const auto& [step, actions] : steps)
        for (const Action& a : actions) rows_.push_back({step, a.act, a.field, a.arg, a.seconds});
}

std::vector<const char*> Table::stepNames() const {
    std::vector<const char*> names;
    auto known = [&](const char* n) {
        // Compares the text, because equal names in different places of a table need not share one
        // pointer.
        return std::any_of(names.begin(), names.end(), [&](const char* m) { return std::string_view(m) == n; });
    };
    for (const Row& row : rows_)
        if (std::string_view(row.step) != "Start" && !known(row.step)) names.push_back(row.step);
    return names;
}

Cast Story::who(const char* field) const {
    const std::string_view f(field);
    // The shared fields are matched before the cast, so a cast member with one of these two names
    // would not be reached.
    if (f == "blackScreen") return {objectOf(blackScreen), field};
    if (f == "skipButton") return {skipButton.get(), field};
    return {member(f), field};
}

void Story::runStep(std::string_view step) {
    for (const Row& row : table().rows()) {
        // A name that matches no row does nothing and gives no warning.
        if (row.step != step) continue;
        switch (row.act) {
        case Act::Show: activate(*this, who(row.field)); break;
        case Act::Hide: deactivate(*this, who(row.field)); break;
        case Act::Play: playState(*this, who(row.field), row.arg); break;
        case Act::Animate: enableAnimator(*this, who(row.field)); break;
        case Act::Walk: startPath(*this, who(row.field)); break;
        case Act::Opaque:
            if (engine::Image* img = blackScreen.get()) img->color.a = 1.0f;
            break;
        case Act::Black: {
            std::function<void()> then;
            // For black("x", 2) the step x starts 2 s after the fade ends, not 2 s after the black
            // screen appears.
            if (row.arg) then = [this, next = std::string(row.arg), delay = row.seconds] { invoke(next, delay); };
            // fadeOut receives a copy of `then`, so it can still be called below when no image is
            // set.
            const bool shown =
                showBlack(*this, blackScreen, "blackScreen",
                          fadeOut(blackScreen, kStoryFadeStep, kStoryFadeWait, then));
            if (!shown && then) then(); // no fade to wait for
            break;
        }
        case Act::Next: invoke(row.arg, row.seconds); break;
        // Runs the named step to its end before the next row here; steps that run each other in a
        // circle would never return.
        case Act::Run: runStep(row.arg); break;
        case Act::HandOff: handOff(engine()); break;
        }
    }
}

void Story::OnClickSkipButton() { skip(*this); }

} // namespace cutscene
