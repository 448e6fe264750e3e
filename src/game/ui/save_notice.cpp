/*
 * Mirrors the save store's problem string in one text line: Start shows the current state, then
 * Update polls the store and redraws only on a change.
 */
#include "game/ui/save_notice.hpp"

#include "engine/core/game_object.hpp"
#include "engine/gui/text.hpp"
#include "engine/store/save_store.hpp"
#include "game/scene/wiring.hpp"

namespace game {

std::string SaveNotice::TextFor(const std::string& problem) {
    return "Progress could not be saved: " + problem;
}

void SaveNotice::Start() {
    // Called without a comparison, because shown_ starts empty and Update alone would never hide
    // the line while saving works.
    Show(engine::SaveStore::SaveProblem());
}

void SaveNotice::Update() {
    // A string compare per frame; the line changes only when the store's state does.
    std::string problem = engine::SaveStore::SaveProblem();
    if (problem != shown_) Show(problem);
}

void SaveNotice::Show(const std::string& problem) {
    shown_ = problem;
    engine::Text* text = line.Get();
    if (!text) return;
    if (!problem.empty()) text->SetText(TextFor(problem));
    text->gameObject()->SetActive(!problem.empty());
}

void SaveNotice::CheckReferences() {
    RequireWired(*this, "SaveNotice", {REQUIRED(line)});
}

}  // namespace game
