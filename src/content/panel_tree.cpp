// The main panel of the game scene: the canvas and every widget the interface uses, laid out for
// a portrait phone screen (1080 x 1920 canvas units, origin at the centre, y up).
//
// Touches: only buttons and the overlays that must stop play (mask, failure panel, result panel,
// settings dialog) take touches. Prompts, hints, tips and pictures let them through, so a hold on
// the 3D view is never swallowed by a label drawn over it.

#include "content/panel_tree.hpp"

#include <functional>

#include "content/sprites/panel_sprites.hpp"
#include "engine/core/animator.hpp"
#include "engine/core/resources.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/gui/scrollbar.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/mould_slider_controller.hpp"
#include "game/ui/button_animation_controller.hpp"
#include "game/ui/button_controller.hpp"
#include "game/ui/coin_controller.hpp"
#include "game/ui/panel_animations.hpp"
#include "game/ui/pin_row.hpp"
#include "game/ui/progress_controller.hpp"
#include "game/ui/prompt_plate.hpp"
#include "game/ui/result_panel_ui.hpp"
#include "game/ui/save_notice.hpp"
#include "game/ui/setting_panel.hpp"
#include "game/ui/tap_panel.hpp"
#include "game/ui/taste_tips_group_controller.hpp"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Gui;
using engine::Transform;
using engine::Vector2;

namespace ui {

std::shared_ptr<engine::Sprite> Picture(const std::string& path) {
    if (!engine::Resources::Exists(path)) return nullptr;
    return engine::Resources::Load<engine::Sprite>(path);
}

GameObject* Widget(const std::string& name, Transform* parent, Vector2 position, Vector2 size) {
    GameObject* widget = Gui::CreateWidget(name, parent);
    widget->transform()->SetLocalPosition({position.x, position.y, 0});
    widget->GetComponent<engine::RectTransform>()->SetSize(size);
    return widget;
}

void Cover(GameObject* widget) {
    auto* rect = widget->GetComponent<engine::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    rect->SetAnchoredPosition({0, 0});
}

GameObject* Stretch(const std::string& name, Transform* parent) {
    GameObject* widget = Gui::CreateWidget(name, parent);
    Cover(widget);
    return widget;
}

void Anchor(GameObject* widget, Vector2 anchor) {
    auto* rect = widget->GetComponent<engine::RectTransform>();
    Vector2 size = rect->size();
    engine::Vector3 local = widget->transform()->localPosition();
    rect->SetAnchors(anchor, anchor);
    rect->SetSize(size);
    // The anchor point's place in the reference layout, from the centre.
    Vector2 anchorPoint{(anchor.x - 0.5f) * WIDTH, (anchor.y - 0.5f) * HEIGHT};
    rect->SetAnchoredPosition({local.x - anchorPoint.x, local.y - anchorPoint.y});
}

engine::Image* ImageWidget(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                           Color color, std::shared_ptr<engine::Sprite> sprite, bool hit) {
    auto* image = Widget(name, parent, position, size)->AddComponent<engine::Image>();
    image->color = color;
    image->sprite = std::move(sprite);
    image->preserveAspect = image->sprite != nullptr;
    image->raycastTarget = hit;
    return image;
}

engine::Image* Skin(engine::Image* image, const std::string& path, bool sliced) {
    // A painted picture carries its own colours; the plain colour stays only without one.
    std::shared_ptr<engine::Sprite> picture = Picture(path);
    if (!picture) return image;
    image->sprite = std::move(picture);
    image->color = Color::white();
    image->preserveAspect = !sliced;
    if (sliced) image->type = engine::ImageType::Sliced;
    return image;
}

engine::Text* TextWidget(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                         const std::string& text, int fontSize, Color color) {
    auto* label = Widget(name, parent, position, size)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return label;
}

engine::Button* ButtonWidget(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                             Color color, std::shared_ptr<engine::Sprite> sprite) {
    engine::Image* face = ImageWidget(name, parent, position, size, color, std::move(sprite), true);
    face->preserveAspect = false;
    return face->gameObject()->AddComponent<engine::Button>();
}

engine::Button* ButtonWidget(const std::string& name, Transform* parent, Vector2 position, Vector2 size,
                             Color color, const std::string& path) {
    engine::Button* button = ButtonWidget(name, parent, position, size, color);
    Skin(button->gameObject()->GetComponent<engine::Image>(), path, true);
    return button;
}

}  // namespace ui

using namespace ui;
namespace paths = sprite_paths;

namespace {

// The palette of the panel.
const Color INK{0.27f, 0.18f, 0.36f, 1};
const Color CARD{1, 0.97f, 0.92f, 0.97f};
const Color PLATE{1, 1, 1, 0.92f};
const Color GREEN{0.36f, 0.78f, 0.38f, 1};
const Color BLUE{0.3f, 0.62f, 0.95f, 1};
const Color ORANGE{1, 0.62f, 0.22f, 1};
const Color PINK{0.96f, 0.45f, 0.62f, 1};
const Color GOLD{1, 0.82f, 0.2f, 1};
// The dimming behind the failure panel and the settings dialog: toward a neutral grey rather than
// black, so that a bright table cloth turns grey, not muddy olive or maroon.
const Color SHADE{0.24f, 0.24f, 0.27f, 0.8f};

constexpr int CHOICE_BUTTONS = 3;
constexpr float CHOICE_SIZE = 250;
constexpr float CHOICE_SPACING = 320;
constexpr float CHOICE_ROW_Y = -720;

/// Plays the button click sound through the audio manager (it obeys the sound setting).
void ClickSound() {
    if (auto* audio = game::AudioManager::instance.Get()) audio->ButtonClickAudio();
}

/// A row of choice buttons; child i is button i, its first child the icon, and a click calls
/// `onClick(i)`. Each button carries its click animation (an animator, off until the level
/// controller switches it on) and the ButtonController that puts it back at rest afterwards.
GameObject* ChoiceGroup(const std::string& name, Transform* parent, const std::function<void(int)>& onClick) {
    GameObject* group = Widget(name, parent, {0, CHOICE_ROW_Y}, {WIDTH, CHOICE_SIZE + 40});
    for (int i = 0; i < CHOICE_BUTTONS; ++i) {
        float x = (static_cast<float>(i) - (CHOICE_BUTTONS - 1) * 0.5f) * CHOICE_SPACING;
        engine::Button* button = ButtonWidget(std::to_string(i), group->transform(), {x, 0},
                                              {CHOICE_SIZE, CHOICE_SIZE}, PLATE, paths::CHOICE_PLATE);
        ImageWidget("icon", button->transform(), {0, 0}, {CHOICE_SIZE * 0.8f, CHOICE_SIZE * 0.8f},
                    Color::white());
        button->onClick.AddListener([onClick, i] { onClick(i); });
        auto* animator = button->gameObject()->AddComponent<engine::Animator>();
        animator->driver = game::ChoiceButtonClickDriver();
        animator->SetEnabled(false);
        button->gameObject()->AddComponent<game::ButtonController>();
    }
    return group;
}

/// A pill-shaped step button with a caption.
engine::Button* StepButton(const std::string& name, Transform* parent, const std::string& caption,
                           Color color, const std::string& path, const std::function<void()>& onClick) {
    engine::Button* button =
        ButtonWidget(name, parent, {0, game::TapPanel::STEP_BUTTON_Y}, {400, 150}, color, path);
    TextWidget("label", button->transform(), {0, 4}, {380, 130}, caption, 54);
    button->onClick.AddListener(ClickSound);
    button->onClick.AddListener(onClick);
    return button;
}

/// A one-line hint over the scene on a plate of its own: a sibling drawn just before the text,
/// shown while the text is.
engine::Text* PlatedTip(const std::string& name, Transform* parent, const std::string& text) {
    constexpr float TIP_Y = -520;
    engine::Image* plate =
        Skin(ImageWidget(name + "Plate", parent, {0, TIP_Y}, {960, 100}, PLATE), paths::PROMPT_PLATE, true);
    engine::Text* label = TextWidget(name, parent, {0, TIP_Y}, {960, 100}, text, 54, INK);
    auto* fit = label->gameObject()->AddComponent<game::PromptPlate>();
    fit->label = label;
    fit->plate = plate;
    fit->padding = {44, 22};
    return label;
}

/// The coin counter group at the top right; returns the group and sets the panel's fields.
GameObject* BuildCoinCounter(game::TapPanel* panel, Transform* p) {
    GameObject* coin = Widget("Coin", p, {300, 870}, {380, 110});
    Anchor(coin, {0.5f, 1});
    Skin(ImageWidget("back", coin->transform(), {0, 0}, {380, 100}, {0, 0, 0, 0.28f}), paths::LEVEL_BADGE,
         true)
        ->preserveAspect = false;
    engine::Image* icon =
        Skin(ImageWidget("coinIcon", coin->transform(), {-150, 0}, {96, 96}, GOLD), paths::COIN_ICON, false);
    icon->preserveAspect = true;
    panel->coinsText = TextWidget("coinsText", coin->transform(), {40, 0}, {260, 100}, "0", 56);
    auto* animator = panel->coinsText->gameObject()->AddComponent<engine::Animator>();
    animator->driver = game::CoinCounterDriver();
    animator->SetEnabled(false);
    panel->Coin = coin;
    return coin;
}

/// The flavour tip: the icon over a vertical bar that fills while the flavour is poured.
void BuildTasteTips(game::TapPanel* panel, Transform* p) {
    GameObject* tips = Widget("tasteTipsGroup", p, {-440, 240}, {140, 480});
    auto* controller = tips->AddComponent<game::TasteTipsGroupController>();
    Skin(ImageWidget("back", tips->transform(), {0, -40}, {70, 380}, {0, 0, 0, 0.3f}), paths::POUR_BAR_BACK,
         true);
    engine::Image* fill =
        Skin(ImageWidget("fillProgress", tips->transform(), {0, -40}, {56, 366}, {0.45f, 0.85f, 1, 1}),
             paths::BAR_FILL_VERTICAL, false);
    fill->preserveAspect = false;
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Vertical;
    fill->fillOrigin = engine::FillOrigin::Bottom;
    fill->SetFillAmount(0);
    // The target amount: the bar stands at 0.85 when the region is just full. The mark lies over
    // the fill, reaching past both sides of the bar, so that it stays in sight as the fill rises.
    Skin(ImageWidget("targetLine", tips->transform(), {0, -40 - 183 + 366 * 0.85f}, {128, 52}, GOLD),
         paths::POUR_MARK, false);
    controller->fillProgress = fill;
    controller->tasteIcon = ImageWidget("tasteIcon", tips->transform(), {0, 190}, {120, 120}, Color::white());
    panel->tasteTipsGroup = tips;
}

/// The opening-time slider: 500 units wide, the bands filled from its right end, the elapsed
/// bar with a scroll bar whose handle is the cursor, and the "good" marker above.
void BuildOpenMouldSlider(game::TapPanel* panel, Transform* p) {
    GameObject* slider = Widget("OpenMouldSliderParent", p, {0, -300}, {560, 160});
    Transform* s = slider->transform();
    Skin(ImageWidget("track", s, {0, 0}, {520, 56}, {0.2f, 0.2f, 0.3f, 0.85f}), paths::SLIDER_TRACK, true)
        ->preserveAspect = false;
    auto band = [s](const std::string& name, Color color, const std::string& picture) {
        engine::Image* image = Skin(ImageWidget(name, s, {0, 0}, {500, 40}, color), picture, false);
        image->preserveAspect = false;
        image->type = engine::ImageType::Filled;
        image->fillMethod = engine::FillMethod::Horizontal;
        image->fillOrigin = engine::FillOrigin::Right;
        return image;
    };
    engine::Image* green = band("greenTiao", GREEN, paths::SLIDER_GOOD);
    engine::Image* red = band("redTiao", {0.93f, 0.3f, 0.28f, 1}, paths::SLIDER_LATE);
    engine::Image* elapsed = band("timeTiao", {1, 1, 1, 0.35f}, paths::SLIDER_ELAPSED);
    elapsed->fillOrigin = engine::FillOrigin::Left;
    elapsed->SetFillAmount(0);
    auto* bar = elapsed->gameObject()->AddComponent<engine::Scrollbar>();
    bar->interactable = false;  // driven by the window, not by the finger
    bar->SetSize(0.04f);
    GameObject* area = Stretch("Sliding Area", elapsed->transform());
    GameObject* cursor = Stretch("Handle", area->transform());
    Skin(ImageWidget("knob", cursor->transform(), {0, 0}, {34, 84}, Color::white()), paths::SLIDER_HANDLE,
         false);
    bar->handleRect = cursor->GetComponent<engine::RectTransform>();
    bar->SetValueWithoutNotify(0);
    engine::Image* marker =
        Skin(ImageWidget("goodImage", s, {0, game::MouldSliderController::GOOD_MARKER_Y}, {130, 60}, GREEN),
             paths::SLIDER_GOOD_MARKER, false);
    auto* controller = slider->AddComponent<game::MouldSliderController>();
    controller->greenTiao = green;
    controller->redTiao = red;
    controller->timeTiao = elapsed;
    controller->goodImage = marker;
    panel->OpenMouldSliderParent = slider;
}

/// The failure panel: what went wrong and a replay of the level.
void BuildFailPanel(game::TapPanel* panel, Transform* p, engine::Handle<game::GameManager> manager) {
    GameObject* fail = Widget("failPanel", p, {0, 60}, {820, 640});
    Skin(ImageWidget("background", fail->transform(), {0, 0}, {820, 640}, CARD, nullptr, true), paths::CARD,
         true)
        ->preserveAspect = false;
    TextWidget("title", fail->transform(), {0, 210}, {760, 120}, "OH NO!", 86, INK);
    TextWidget("message", fail->transform(), {0, 60}, {720, 150}, "THE LOLLY DID NOT COME OUT", 46, INK);
    engine::Button* replay =
        ButtonWidget("replayBtn", fail->transform(), {0, -170}, {460, 160}, ORANGE, paths::BUTTON_ORANGE);
    TextWidget("label", replay->transform(), {0, 4}, {420, 140}, "TRY AGAIN", 58);
    replay->onClick.AddListener(ClickSound);
    replay->onClick.AddListener([manager] {
        if (auto* gm = manager.Get()) gm->Reset(false);
    });
    panel->failPanel = fail;
}

/// One score bar of the result panel: caption, back, fill and the star mark at its end.
void BuildScoreBar(Transform* group, int index, const std::string& caption) {
    float y = 150 - 120 * static_cast<float>(index);
    GameObject* row = Widget(std::to_string(index), group, {0, y}, {820, 100});
    auto* bar = row->AddComponent<game::ProgressController>();
    // A caption stays on one line: the longest ("ADEQUACY") would otherwise break between letters.
    bar->decText = TextWidget("decText", row->transform(), {-285, 0}, {250, 90}, caption, 36, INK);
    bar->decText->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    Skin(ImageWidget("back", row->transform(), {70, 0}, {440, 46}, {0.85f, 0.8f, 0.78f, 1}), paths::BAR_BACK,
         true)
        ->preserveAspect = false;
    engine::Image* fill =
        Skin(ImageWidget("fillImage", row->transform(), {70, 0}, {430, 36}, GREEN), paths::BAR_FILL, false);
    fill->preserveAspect = false;
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->fillOrigin = engine::FillOrigin::Left;
    bar->fillImage = fill;
    bar->starImage =
        Skin(ImageWidget("starImage", row->transform(), {340, 0}, {80, 80}, GOLD), paths::STAR_FILLED, false);
}

/// The result panel: caption, ordered lolly and stars on top, the view of the finished lolly
/// (filmed by its own camera) left clear in the middle, bars, reward and buttons below.
void BuildResults(game::TapPanel* panel, Transform* p, engine::Handle<game::GameManager> manager) {
    GameObject* results = Stretch("results", p);
    results->AddComponent<engine::CanvasGroup>();
    auto* result = results->AddComponent<game::ResultPanelUI>();
    Transform* r = results->transform();

    // Below the coin counter, which the reward coins fly to.
    GameObject* top = Widget("top", r, {0, 585}, {920, 450});
    Anchor(top, {0.5f, 1});
    Skin(ImageWidget("card", top->transform(), {0, 0}, {920, 450}, CARD, nullptr, true), paths::CARD, true)
        ->preserveAspect = false;
    result->resultLevelText =
        TextWidget("resultLevelText", top->transform(), {-120, 150}, {560, 110}, "Level 1", 72, INK);
    engine::Image* frame = Skin(ImageWidget("targetFrame", top->transform(), {320, 80}, {220, 280}, PLATE),
                                paths::TARGET_FRAME, true);
    frame->preserveAspect = false;
    result->targetPopsicleIcon =
        ImageWidget("targetPopsicleIcon", frame->transform(), {0, 0}, {180, 240}, Color::white());
    GameObject* stars = Widget("starGroup", top->transform(), {-120, -60}, {600, 200});
    for (int k = 0; k < 3; ++k) {
        float x = (static_cast<float>(k) - 1) * 190;
        float lift = k == 1 ? 30.0f : 0.0f;
        engine::Image* slot = Skin(ImageWidget(std::to_string(k), stars->transform(), {x, lift}, {160, 160},
                                               {0.8f, 0.78f, 0.76f, 1}),
                                   paths::STAR_EMPTY, false);
        engine::Image* lit =
            Skin(ImageWidget("lit", slot->transform(), {0, 0}, {160, 160}, GOLD), paths::STAR_FILLED, false);
        lit->gameObject()->SetActive(false);
    }
    result->starGroup = stars;

    GameObject* bottom = Widget("bottom", r, {0, -400}, {920, 560});
    Skin(ImageWidget("card", bottom->transform(), {0, 0}, {920, 560}, CARD, nullptr, true), paths::CARD, true)
        ->preserveAspect = false;
    GameObject* bars = Widget("ProgressGroup", bottom->transform(), {0, 60}, {880, 380});
    BuildScoreBar(bars->transform(), 0, "SHAPE");
    BuildScoreBar(bars->transform(), 1, "FLAVOUR");
    BuildScoreBar(bars->transform(), 2, "ADEQUACY");
    result->ProgressGroup = bars;

    GameObject* reward = Widget("startCoinPos", bottom->transform(), {0, -200}, {420, 110});
    engine::Image* coin =
        Skin(ImageWidget("coin", reward->transform(), {-110, 0}, {96, 96}, GOLD), paths::COIN_ICON, false);
    coin->gameObject()->AddComponent<game::CoinController>()->coinAniType = game::CoinAniType::Vertical;
    TextWidget("plus", reward->transform(), {-30, 0}, {60, 100}, "+", 64, INK);
    result->addCoinText = TextWidget("addCoinText", reward->transform(), {90, 0}, {200, 100}, "0", 64, INK);
    result->startCoinPos = reward;
    result->targetCoinPos = panel->Coin->transform()->Find("coinIcon")->gameObject();

    // The continue button is made of parts that pop in and then swell in a wave.
    engine::Button* next = ButtonWidget("continueBtn", r, {0, -770}, {520, 160}, {1, 1, 1, 0});
    Transform* n = next->transform();
    engine::Image* pill = Skin(ImageWidget("pill", n, {0, 0}, {520, 160}, GREEN), paths::BUTTON_GREEN, true);
    pill->preserveAspect = false;
    next->targetGraphic = pill;
    TextWidget("label", n, {-30, 4}, {380, 140}, "CONTINUE", 60);
    TextWidget("arrow", n, {200, 4}, {80, 140}, ">", 70);
    auto* wave = next->gameObject()->AddComponent<game::ButtonAnimationController>();
    for (int i = 0; i < n->childCount(); ++i)
        wave->subTransform.emplace_back(n->GetChild(i));
    next->onClick.AddListener(ClickSound);
    next->onClick.AddListener([manager] {
        if (auto* gm = manager.Get()) gm->Reset(true);
    });
    result->continueBtn = next;

    engine::Button* again = ButtonWidget("resetBtn", r, {0, -900}, {320, 100}, BLUE, paths::BUTTON_BLUE);
    TextWidget("label", again->transform(), {0, 2}, {300, 90}, "REPLAY", 46);
    again->onClick.AddListener(ClickSound);
    again->onClick.AddListener([manager] {
        if (auto* gm = manager.Get()) gm->Reset(false);
    });
    result->resetBtn = again;
    panel->results = results;
}

/// The settings button and its dialog; the dialog lies over everything and stops play while open.
void BuildSettings(Transform* p) {
    GameObject* holder = Stretch("SettingPanel", p);
    auto* settings = holder->AddComponent<game::SettingPanel>();
    settings->SoundOn = Picture(paths::SOUND_ON);
    settings->SoundOff = Picture(paths::SOUND_OFF);
    settings->ShakeOn = Picture(paths::SHAKE_ON);
    settings->ShakeOff = Picture(paths::SHAKE_OFF);
    engine::Handle<game::SettingPanel> handle = settings;

    engine::Button* open =
        ButtonWidget("SettingBtn", holder->transform(), {-470, 870}, {100, 100}, {1, 1, 1, 0.9f});
    Skin(open->gameObject()->GetComponent<engine::Image>(), paths::GEAR, false);
    Anchor(open->gameObject(), {0.5f, 1});
    open->onClick.AddListener(ClickSound);
    open->onClick.AddListener([handle] {
        if (auto* s = handle.Get()) s->SettingBtnOnClick();
    });

    GameObject* dialog = Stretch("SettingPanelObj", holder->transform());
    Cover(ImageWidget("shade", dialog->transform(), {0, 0}, {WIDTH, HEIGHT}, SHADE, nullptr, true)
              ->gameObject());
    GameObject* card = Widget("card", dialog->transform(), {0, 80}, {760, 700});
    Skin(ImageWidget("background", card->transform(), {0, 0}, {760, 700}, CARD, nullptr, true), paths::CARD,
         true)
        ->preserveAspect = false;
    TextWidget("title", card->transform(), {0, 260}, {700, 110}, "SETTINGS", 72, INK);
    auto toggle = [&](const std::string& name, float y, const std::string& caption,
                      void (game::SettingPanel::*click)(), std::shared_ptr<engine::Sprite> picture) {
        TextWidget(name + "Label", card->transform(), {-150, y}, {360, 100}, caption, 52, INK);
        engine::Button* button =
            ButtonWidget(name, card->transform(), {200, y}, {200, 110}, Color::white(), picture);
        button->onClick.AddListener(ClickSound);
        button->onClick.AddListener([handle, click] {
            if (auto* s = handle.Get()) (s->*click)();
        });
        return button->gameObject()->GetComponent<engine::Image>();
    };
    settings->soundImg =
        toggle("SoundBtn", 90, "SOUND", &game::SettingPanel::SoundBtnOnClick, settings->SoundOn);
    settings->shakeImg =
        toggle("ShakeBtn", -60, "VIBRATION", &game::SettingPanel::ShakeBtnOnClick, settings->ShakeOn);
    engine::Button* close =
        ButtonWidget("CloseBtn", card->transform(), {0, -240}, {360, 120}, PINK, paths::BUTTON_PINK);
    TextWidget("label", close->transform(), {0, 2}, {340, 110}, "CLOSE", 52);
    close->onClick.AddListener(ClickSound);
    close->onClick.AddListener([handle] {
        if (auto* s = handle.Get()) s->CloseBtnOnClick();
    });
    dialog->SetActive(false);
    settings->SettingPanelObj = dialog;
}

}  // namespace

Panel BuildPanel(game::GameManager* manager) {
    engine::Handle<game::GameManager> gm = manager;
    engine::Canvas* canvas = Gui::CreateCanvas("Canvas");
    Transform* root = canvas->transform();
    GameObject* tasteInstructions = Stretch("TasteInstructionParent", root);
    // The flavour pins (110 wide) stand clear of one another however narrow their regions.
    tasteInstructions->AddComponent<game::PinRow>()->spacing = 122;

    // The customer's wish bubble; the customer places it over their head.
    engine::Image* wish =
        Skin(ImageWidget("GuestTargerIcon", root, {0, 300}, {260, 280}, PLATE), paths::WISH_BUBBLE, true);
    wish->preserveAspect = false;
    ImageWidget("picture", wish->transform(), {0, 16}, {190, 210}, Color::white());
    wish->gameObject()->SetActive(false);

    GameObject* panelObject = Stretch("TapPanel", root);
    Transform* p = panelObject->transform();
    auto* panel = panelObject->AddComponent<game::TapPanel>();

    // Top bar: level caption and coin counter.
    GameObject* level = Widget("Level", p, {-160, 870}, {420, 110});
    Anchor(level, {0.5f, 1});
    Skin(ImageWidget("badge", level->transform(), {0, 0}, {420, 100}, {0, 0, 0, 0.28f}), paths::LEVEL_BADGE,
         true)
        ->preserveAspect = false;
    panel->levelText = TextWidget("levelText", level->transform(), {0, 0}, {400, 100}, "Level 1", 60);
    panel->Level = level;
    BuildCoinCounter(panel, p);

    // The ordered lolly, top right.
    GameObject* targetBg = Widget("targetPopsicleBg", p, {390, 620}, {250, 320});
    Anchor(targetBg, {0.5f, 1});
    Skin(ImageWidget("frame", targetBg->transform(), {0, 0}, {250, 320}, PLATE), paths::TARGET_FRAME, true)
        ->preserveAspect = false;
    panel->targetPopsicleBg = targetBg;
    panel->targetPopsicleIcon =
        ImageWidget("targetPopsicleIcon", targetBg->transform(), {0, 0}, {200, 270}, Color::white());

    BuildTasteTips(panel, p);
    panel->emitterTag =
        Skin(ImageWidget("emitterTag", p, {0, 0}, {80, 80}, {1, 1, 1, 0.85f}), paths::OUTLET_MARKER, false)
            ->gameObject();

    // The choice rows, their hints and the hold prompt.
    panel->ModelButtons = ChoiceGroup("ModelButtons", p, [gm](int i) {
        if (auto* g = gm.Get()) g->ChooseModelButtonOnClick(i);
    });
    panel->EmitterButtons = ChoiceGroup("EmitterButtons", p, [gm](int i) {
        if (auto* g = gm.Get()) g->ChooseWaterButtonOnClick(i);
    });
    panel->SeasoningButtons = ChoiceGroup("SeasoningButtons", p, [gm](int i) {
        if (auto* g = gm.Get()) g->ChooseSeasoningButtonOnClick(i);
    });
    panel->modelTips = PlatedTip("modelTips", p, "PICK THE RIGHT MOULD");
    panel->tasteTips = PlatedTip("tasteTips", p, "PICK THE RIGHT FLAVOUR");

    // The hold prompt carries its plate itself; its first child is the text.
    GameObject* hold = Widget("HoldToOpen", p, {0, -600}, {800, 130});
    auto* holdPlate = hold->AddComponent<engine::Image>();
    holdPlate->color = PLATE;
    holdPlate->raycastTarget = false;
    Skin(holdPlate, paths::PROMPT_PLATE, true);
    // One line for every text ("HOLD TO SQUEEZE" is the longest), its plate within the screen.
    engine::Text* holdText =
        TextWidget("label", hold->transform(), {0, 0}, {800, 130}, "TAP TO PLAY", 68, INK);
    holdText->horizontalOverflow = engine::HorizontalWrapMode::Overflow;
    auto* holdFit = hold->AddComponent<game::PromptPlate>();
    holdFit->label = holdText;
    holdFit->plate = holdPlate;
    panel->HoldToOpen = hold;
    panel->finger = Skin(ImageWidget("finger", hold->transform(), {300, -110}, {110, 110}, Color::white()),
                         paths::FINGER, false);

    // Step buttons and the opening controls.
    panel->toAddSeasoningBtn = StepButton("toAddSeasoningBtn", p, "NEXT", GREEN, paths::BUTTON_GREEN, [gm] {
        if (auto* g = gm.Get()) g->AddSeasoning();
    });
    panel->toNextBtn = StepButton("toNextBtn", p, "DONE", GREEN, paths::BUTTON_GREEN, [gm] {
        if (auto* g = gm.Get()) g->CloseMould();
    });
    panel->toAddCuiPiBtn = StepButton("toAddCuiPiBtn", p, "FINISH", ORANGE, paths::BUTTON_ORANGE, [gm] {
        if (auto* g = gm.Get()) g->AddCuiPiFinish();
    });
    BuildOpenMouldSlider(panel, p);
    engine::Button* open = ButtonWidget("FinishOpenBtn", p, {0, -560}, {440, 170}, BLUE, paths::BUTTON_BLUE);
    TextWidget("label", open->transform(), {0, 4}, {420, 150}, "OPEN", 70);
    open->onClick.AddListener(ClickSound);
    open->onClick.AddListener([gm] {
        if (auto* g = gm.Get()) g->FreezingClick();
    });
    panel->FinishOpenBtn = open->gameObject();

    // Overlays, back to front: failure, then results, then settings.
    panel->mask = ImageWidget("mask", p, {0, 0}, {WIDTH, HEIGHT}, SHADE, nullptr, true);
    Cover(panel->mask->gameObject());
    BuildFailPanel(panel, p, gm);
    engine::Image* gap =
        ImageWidget("gapFiller", p, {0, 0}, {WIDTH, HEIGHT}, {0.1f, 0.06f, 0.2f, 0.45f}, nullptr, true);
    Cover(gap->gameObject());
    panel->gapFiller = gap->gameObject();
    BuildResults(panel, p, gm);
    BuildSettings(p);

    // Over everything, at the foot of the screen: the line shown while progress cannot be saved.
    auto* notice = Stretch("SaveNotice", root)->AddComponent<game::SaveNotice>();
    notice->line =
        TextWidget("line", notice->transform(), {0, -880}, {1040, 90}, "", 40, {0.8f, 0.08f, 0.1f, 1});
    Anchor(notice->line->gameObject(), {0.5f, 0});
    notice->line->gameObject()->SetActive(false);

    return {panel, wish, tasteInstructions};
}

}  // namespace content
