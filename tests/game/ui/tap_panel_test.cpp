/*
 * Checks how the tap panel deals moulds and flavours to its buttons, and how its prompts, step
 * buttons and animations behave. The panel leaves the id or name behind each button in the save
 * store, so the tests draw, read those keys back and compare them with the icons and the level's
 * order. Placement is random, so a single draw proves little; the tests repeat it over many seeds
 * or trials.
 */
#include <array>
#include <set>

#include "engine/core/log.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/text.hpp"
#include "game/data/data_center.hpp"
#include "ui_fixture.hpp"

using engine::SaveStore;
using game::G;

namespace uitest {

namespace {

// The flavour name the panel stored for button i at its last draw, or empty if it stored none.
std::string TasteOnButton(int i) {
    return SaveStore::GetString(G::GAME_TASTE_WATER + std::to_string(i), "");
}

// The id must be one the game data knows, because the entry found is used directly.
std::string FlavourName(int id) {
    return G::dc().gd->popsiclesDict.Find(id)->popsicleTasteName;
}

}  // namespace

TEST_F(PanelTest, TapPanelStartsHiddenWithItsCaptionAndPrompt) {
    EXPECT_FALSE(panel()->gameObject()->activeSelf());
    EXPECT_EQ(panel()->HoldToOpenText()->GetText(), "TAP TO PLAY");
    EXPECT_EQ(panel()->levelText->GetText(), "Level 1");
    for (auto* button :
         {panel()->toNextBtn.Get(), panel()->toAddSeasoningBtn.Get(), panel()->toAddCuiPiBtn.Get()}) {
        // The step buttons wait inactive at scale zero, the state from which toNext later grows
        // them.
        EXPECT_FALSE(button->gameObject()->activeSelf());
        EXPECT_EQ(button->transform()->localPosition(), (engine::Vector3{0, -477, 0}));
        EXPECT_EQ(button->transform()->localScale(), engine::Vector3::zero());
    }
}

TEST_F(PanelTest, TapPanelPutsTheTargetMouldOnOneOfTheFirstThreeButtons) {
    game::GameManager* gm = manager();
    auto target = G::dc().gd->popsicleModelsDict.Find(gm->levelData->modelId);
    engine::GameObject* group = panel()->ModelButtons.Get();
    std::set<int> placements;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        // A fixed seed for each turn makes a failure repeatable, and the seed number is printed
        // with it.
        engine::Random::InitState(seed);
        panel()->InitModelUI();
        std::vector<int> hits;
        for (int i = 0; i < group->transform()->childCount(); ++i) {
            int id = SaveStore::GetInt(G::GAME_MODEL_ID + std::to_string(i), 0);
            auto model = G::dc().gd->popsicleModelsDict.Find(id);
            ASSERT_NE(model, nullptr) << "button " << i;
            // Fillers may not give away moulds the player has not unlocked: each one drawn needs
            // an unlock level no higher than the current level.
            EXPECT_LE(model->unlockNum, gm->levelData->id);
            EXPECT_EQ(IconName(group, i), model->modelName);
            // The target can turn up more than once, also as a filler, so all hits among the first
            // three are gathered and none is required to be the only one.
            if (i < 3 && id == target->id) hits.push_back(i);
        }
        ASSERT_FALSE(hits.empty()) << "seed " << seed;
        for (int i : hits)
            placements.insert(i);
    }
    // Taken over all 60 seeds every one of the three places must have been used, which shows that
    // the target is not tied to one button.
    EXPECT_EQ(placements, (std::set<int>{0, 1, 2}));
}

TEST_F(PanelTest, TapPanelPutsTheRightFlavourOnAUniformlyDrawnButton) {
    game::GameManager* gm = manager();
    // A copy, so that the redraws in the loop cannot change the order being checked.
    std::vector<int> order = *gm->levelData->TasteOrders();
    // A third of 300 draws is about 100 for each button. The bound below is 300 / 5 = 60, wide
    // enough for chance and still far above what a fixed button would leave the others.
    const int trials = 300;
    for (int step = 0; step < static_cast<int>(order.size()); ++step) {
        std::string right = FlavourName(order[static_cast<size_t>(step)]);
        auto flavour = G::dc().gd->popsiclesDict.Find(order[static_cast<size_t>(step)]);
        std::array<int, 3> shown{};
        for (int trial = 0; trial < trials; ++trial) {
            panel()->InitPopsicleUI(step);
            bool any = false;
            for (int i = 0; i < 3; ++i) {
                // Buttons without the right flavour are skipped, and more than one may match. For
                // each match the name, the emitter colour and the icon must all belong to the same
                // flavour.
                if (TasteOnButton(i) != right) continue;
                any = true;
                ++shown[static_cast<size_t>(i)];
                EXPECT_EQ(gm->emitterColors[i], flavour->GetColor());
                EXPECT_EQ(IconName(panel()->EmitterButtons.Get(), i), right);
            }
            ASSERT_TRUE(any) << "step " << step << " trial " << trial;
        }
        // Each button carries the right flavour in about a third of the draws (plus the chance
        // that a random fill shows it too); a fixed button would get all or none.
        for (int count : shown)
            EXPECT_GT(count, trials / 5) << "step " << step;
    }
}

TEST_F(PanelTest, TapPanelReadsBackTheOrderSavedForAnotherMould) {
    game::GameManager* gm = manager();
    // Only has to differ from the level's own mould; that difference is what makes the panel use
    // the saved order.
    int other = gm->levelData->modelId + 1;
    SaveStore::SetInt(G::GAME_MODEL_CUR_ID, other);
    SaveStore::SetString(G::GAME_CUR_TASTE, "5,6");
    for (int trial = 0; trial < 20; ++trial) {
        // Steps count from 0, so step 1 of "5,6" asks for flavour 6.
        panel()->InitPopsicleUI(1);
        bool found = false;
        for (int i = 0; i < 3; ++i)
            found = found || TasteOnButton(i) == FlavourName(6);
        ASSERT_TRUE(found) << "trial " << trial;
    }
    // Picking the ordered mould itself goes back to the level's own order.
    SaveStore::SetInt(G::GAME_MODEL_CUR_ID, gm->levelData->modelId);
    std::string right = FlavourName((*gm->levelData->TasteOrders())[0]);
    for (int trial = 0; trial < 20; ++trial) {
        panel()->InitPopsicleUI(0);
        bool found = false;
        for (int i = 0; i < 3; ++i)
            found = found || TasteOnButton(i) == right;
        ASSERT_TRUE(found) << "trial " << trial;
    }
}

TEST_F(PanelTest, TapPanelStepPastTheOrderRedrawsAtRandomAndLogsNothing) {
    engine::LogCapture log;
    int length = static_cast<int>(manager()->levelData->TasteOrders()->size());
    // The last step is length - 1, so this is the first one past the end. It must still fill the
    // three buttons and not read beyond the order.
    panel()->InitPopsicleUI(length);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(TasteOnButton(i).empty());
    EXPECT_FALSE(log.Contains("", engine::LogLevel::Error));
}

TEST_F(PanelTest, TapPanelPromptsAndStepButtons) {
    panel()->shouCuiPiOperate();
    EXPECT_TRUE(panel()->HoldToOpen->activeSelf());
    EXPECT_EQ(panel()->HoldToOpenText()->GetText(), "HOLD TO DIP");
    EXPECT_EQ(panel()->HoldToOpen->transform()->localPosition(), (engine::Vector3{0, -479, 0}));

    panel()->toNext(true);
    engine::Transform* next = panel()->toNextBtn->transform();
    EXPECT_TRUE(next->gameObject()->activeSelf());
    // Long enough for the button to grow to full size; the 0.6 s further down covers the shorter
    // way back to zero.
    host.RunSeconds(1.1f);
    EXPECT_NEAR(next->localScale().x, 1.0f, 1e-4f);
    panel()->toNext(false);
    host.RunSeconds(0.6f);
    EXPECT_TRUE(next->gameObject()->activeSelf());  // sent away, still active at scale 0
    EXPECT_NEAR(next->localScale().x, 0.0f, 1e-4f);

    panel()->SettingTasteTipIcon(FlavourName(1));
    panel()->SettingTastTipFillValue(0.85f);
    EXPECT_FLOAT_EQ(panel()->GetTasteTipsFillValue(), 0.85f);
    engine::GameObject* icon = panel()->tasteTipsGroup->transform()->Find("tasteIcon")->gameObject();
    EXPECT_EQ(icon->GetComponent<engine::Image>()->spriteName(), FlavourName(1));
}

TEST_F(PanelTest, TapPanelClickButtonAniFloatsUpThenDropsAndFades) {
    engine::Transform* group = panel()->ModelButtons->transform();
    // Starting heights are kept because the animation moves each button relative to where it
    // stood.
    std::vector<float> start;
    for (engine::Transform* child : group->children())
        start.push_back(child->localPosition().y);
    panel()->ClickButtonAni(group);
    // Near the top of the float, 10 above the start. After 1.2 s more the buttons rest 20 below
    // the start, a drop of 30 from the top, and are fully transparent.
    host.RunSeconds(0.97f);
    EXPECT_NEAR(group->GetChild(0)->localPosition().y, start[0] + 10, 0.5f);
    host.RunSeconds(1.2f);
    for (int i = 0; i < group->childCount(); ++i) {
        EXPECT_NEAR(group->GetChild(i)->localPosition().y, start[static_cast<size_t>(i)] - 20, 0.01f);
        EXPECT_NEAR(group->GetChild(i)->gameObject()->GetComponent<engine::Image>()->color.a, 0.0f, 1e-4f);
    }
    panel()->ClickButtonAni(panel()->emitterTag->transform());  // no children: nothing happens
}

}  // namespace uitest
