// The failure presentation of an early opening: the shake stops, the failure panel is shown and
// the lid swings open on the unfinished lolly, to the customer's shock.

#include "engine/gui/image.hpp"
#include "engine/tween/tweens.hpp"
#include "game/customers/emoji.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/game_scene.hpp"
#include "game/ui/tap_panel.hpp"

namespace game {

void GameScene::OpenMouldFail() {
    engine::Tweens::Kill(G::TWEEN_MOULD_SHAKE_POSITION);
    engine::Tweens::Kill(G::TWEEN_MOULD_SHAKE_ROTATE);
    isFail = true;
    GameManager* manager = GameManager::instance.Get();
    if (manager) {
        TapPanel& panel = *manager->tapPanel;
        panel.targetPopsicleBg->SetActive(false);
        panel.failPanel->SetActive(true);
        panel.mask->gameObject()->SetActive(true);
    }
    OpenMouldBase([] {
        if (GameManager* m = GameManager::instance.Get()) m->emojiBox->SetExpression(Expression::Shock);
    });
}

}  // namespace game
