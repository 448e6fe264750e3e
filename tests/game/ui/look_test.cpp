// What a player must be able to see: the mould's tray against every flavour, the prompts over
// any scene, the dimming behind the failure panel, the pour bar's target, the flavour pins and
// the dip mark. Colours are compared in CIELAB, as the eye sees them.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/material.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/gui/text.hpp"
#include "game/making/dip_rule.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/ui/pin_row.hpp"
#include "game/ui/prompt_plate.hpp"
#include "ui_fixture.hpp"

namespace uitest {

namespace {

using engine::Color;

// L runs from 0 for black to 100 for white. The other two are signed and near 0 for a neutral
// grey, so their distance from the origin tells how colourful a colour is.
struct Lab {
    double L, a, b;
};

// Takes sRGB channels from 0 to 1 and ignores alpha, so a translucent colour must be blended with
// Over first. The channels are made linear, mixed into XYZ and divided by the D65 white. White
// therefore gives about 1 for x, y and z, which comes out as L = 116 - 16 = 100 with a and b close
// to 0.
Lab ToLab(Color c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The cube root is infinitely steep at 0, so a straight line replaces it near black. At t = 0
    // it gives 16/116, which makes L exactly 116 * 16/116 - 16 = 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Chroma(const Lab& c) {
    return std::hypot(c.a, c.b);
}

/// The CIEDE2000 colour difference.
double DeltaE2000(Color first, Color second) {
    const double pi = 3.14159265358979323846;
    auto rad = [pi](double d) { return d * pi / 180; };
    const Lab p = ToLab(first), q = ToLab(second);
    const double cBar = (Chroma(p) + Chroma(q)) / 2;
    // Stretches the a axis for colours near grey. At a mean chroma of 0 the factor is 1 + 0.5, and
    // for vivid colours it falls back towards 1 because the seventh powers dominate 25^7.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cBar, 7) / (std::pow(cBar, 7) + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
    // Hue in degrees from 0 up to 360. atan2 answers from -180 to 180, so an angle of -90 becomes
    // 270.
    auto hue = [pi](double b, double a) {
        double h = std::atan2(b, a) * 180 / pi;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    // A grey has no hue, so when either chroma is 0 the hue difference stays 0 and only lightness
    // and chroma count.
    double dh = 0;
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        // Takes the short way round the circle: hues 350 and 10 differ by -340 at first, which
        // becomes 20.
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    // dH is a length and not an angle: the hue step scaled by both chromas, so the same turn
    // counts for less between pale colours than between vivid ones.
    const double dL = q.L - p.L, dC = c2 - c1, dH = 2 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2));
    const double lBar = (p.L + q.L) / 2, cBarP = (c1 + c2) / 2;
    double hBar = h1 + h2;
    // The mean hue must also lie on the short arc. For 350 and 10 the gap is above 180 and the sum
    // is 360, so the mean is 0 and not 180; for 340 and 10 the sum is 350 and the mean is 355.
    // With a grey the plain sum stands, as the grey adds a hue of 0.
    if (c1 * c2 != 0) {
        if (std::fabs(h1 - h2) <= 180)
            hBar = (h1 + h2) / 2;
        else
            hBar = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos(rad(hBar - 30)) + 0.24 * std::cos(rad(2 * hBar)) +
                     0.32 * std::cos(rad(3 * hBar + 6)) - 0.2 * std::cos(rad(4 * hBar - 63));
    // Together with rC this forms a correction for saturated blues: dTheta peaks at 30 degrees for
    // a mean hue of 275 and dies away quickly on both sides. For pale colours rC is near 0, which
    // switches the correction off.
    const double dTheta = 30 * std::exp(-std::pow((hBar - 275) / 25, 2));
    const double rC = 2 * std::sqrt(std::pow(cBarP, 7) / (std::pow(cBarP, 7) + std::pow(25.0, 7)));
    // Lightness steps count in full around L = 50 and less towards the ends: at a mean of 100 the
    // divisor is about 1.75.
    const double sL = 1 + 0.015 * std::pow(lBar - 50, 2) / std::sqrt(20 + std::pow(lBar - 50, 2));
    const double sC = 1 + 0.045 * cBarP, sH = 1 + 0.015 * cBarP * t;
    const double rT = -std::sin(rad(2 * dTheta)) * rC;
    return std::sqrt(std::pow(dL / sL, 2) + std::pow(dC / sC, 2) + std::pow(dH / sH, 2) +
                     rT * (dC / sC) * (dH / sH));
}

/// WCAG relative luminance and contrast ratio.
double RelativeLuminance(Color c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
// The lighter colour is put on top, so the order of the arguments does not matter. The ratio runs
// from 1 for equal luminance to 1.05 / 0.05 = 21 for black on white. Alpha is ignored.
double Contrast(Color a, Color b) {
    double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// `over` blended onto an opaque `under` by its alpha, as the panel draws it.
Color Over(Color over, Color under) {
    // Black at alpha 0.8 over white leaves 0.2 in each channel. The result is opaque, so it can go
    // straight into ToLab or Contrast.
    const float a = over.a;
    return {over.r * a + under.r * (1 - a), over.g * a + under.g * (1 - a), over.b * a + under.b * (1 - a),
            1};
}

}  // namespace

TEST_F(PanelTest, MouldTrayStandsApartFromEveryFlavour) {
    // The liquid lies on the tray while it is poured and the lolly freezes on it: white coconut
    // and dark grape alike must stand out from it.
    const game::GameData& gd = *game::G::dc().gd;
    // With no flavours the inner loop would compare nothing and the test would pass empty.
    ASSERT_FALSE(gd.popsicles.empty());
    for (const auto& model : gd.popsicleModels)
        for (const std::string prefab : {"ModelPrefab/", "ModelBPrefab/"}) {
            engine::GameObject* mould = engine::Resources::Instantiate(prefab + model->modelName);
            ASSERT_NE(mould, nullptr) << prefab << model->modelName;
            auto* renderer = mould->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->sharedMaterial()) << prefab << model->modelName;
            // The shared material's plain colour stands for the whole tray; lighting and texture
            // do not enter the comparison.
            const Color tray = renderer->sharedMaterial()->color();
            for (const auto& flavour : gd.popsicles)
                EXPECT_GE(DeltaE2000(tray, flavour->GetColor()), 25)
                    << flavour->popsicleTasteName << " on " << prefab << model->modelName;
            // Removed on each turn so that the moulds of all models and both prefab sets do not
            // pile up in the scene.
            engine::GameObject::Destroy(mould);
        }
}

TEST_F(PanelTest, EveryPromptSitsOnAPlateThatFitsItsText) {
    struct Case {
        const char* prompt;
        const char* text;
    };
    // Four of the texts go through the same HoldToOpen widget, so its plate has to fit again after
    // every change and not just once for its first text.
    const Case cases[] = {
        {"TapPanel/HoldToOpen", "TAP TO PLAY"},         {"TapPanel/HoldToOpen", "HOLD TO SQUEEZE"},
        {"TapPanel/HoldToOpen", "HOLD TO SCATTER"},     {"TapPanel/HoldToOpen", "HOLD TO DIP"},
        {"TapPanel/modelTips", "PICK THE RIGHT MOULD"}, {"TapPanel/tasteTips", "PICK THE RIGHT FLAVOUR"}};
    // The panel starts inactive, and under an inactive parent no plate would count as active and
    // enabled.
    panel()->gameObject()->SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prompt) + ": " + c.text);
        engine::GameObject* prompt = Widget(c.prompt);
        ASSERT_NE(prompt, nullptr);
        auto* fit = prompt->GetComponent<game::PromptPlate>();
        ASSERT_NE(fit, nullptr);
        engine::Text* text = fit->label.Get();
        engine::Image* plate = fit->plate.Get();
        ASSERT_TRUE(text && plate);
        // The text is set and the prompt shown before the frame runs, because the sizes and
        // positions below are read after that frame and must belong to this text.
        text->SetText(c.text);
        prompt->SetActive(true);
        host.RunFrames(1);

        EXPECT_TRUE(plate->isActiveAndEnabled()) << "the plate is drawn with its prompt";
        EXPECT_FALSE(plate->raycastTarget) << "a hold on the scene passes through the plate";
        // Drawn before the text: on an object the text lies under, or on an earlier sibling.
        engine::Transform* plateAt = plate->transform();
        engine::Transform* textAt = text->transform();
        // A child is drawn after its parent, so text below the plate in the tree lies on top of
        // it. The second half rules out text and plate sharing one object, where the tree gives no
        // order.
        const bool under = textAt->IsChildOf(plateAt) && textAt != plateAt;
        const bool before =
            plateAt->parent() == textAt->parent() && plateAt->GetSiblingIndex() < textAt->GetSiblingIndex();
        EXPECT_TRUE(under || before);
        // Round the text, with room to spare.
        engine::Vector2 size = plate->rectTransform()->size();
        // The margins are totals: 40 is 20 on the left and right, and 20 is 10 above and below.
        // That split holds only because the two centres are also required to agree to within 1
        // unit.
        EXPECT_GE(size.x, text->preferredWidth() + 40);
        EXPECT_GE(size.y, text->preferredHeight() + 20);
        EXPECT_NEAR(plateAt->position().x, textAt->position().x, 1);
        EXPECT_NEAR(plateAt->position().y, textAt->position().y, 1);
        // Opaque enough to hide the scene, and the text reads on it.
        ASSERT_TRUE(plate->sprite && plate->sprite->texture);
        const engine::Texture2D& picture = *plate->sprite->texture;
        // The middle pixel stands for the plate behind the words, away from any soft or rounded
        // edge. It is multiplied by the image's tint, since both the picture and the tint decide
        // what is drawn.
        Color middle = picture.GetPixel(picture.width() / 2, picture.height() / 2);
        middle = {middle.r * plate->color.r, middle.g * plate->color.g, middle.b * plate->color.b,
                  middle.a * plate->color.a};
        EXPECT_GE(middle.a, 0.9f);
        // Dark brown, pink and white stand for the range of scenes. At an alpha of 0.9 up to a
        // tenth of the scene shows through, so the contrast is taken against the blend and not
        // against the plate alone. A ratio of 7 is the WCAG level AAA for normal text.
        for (Color scene : {Color(0.38f, 0.21f, 0.12f, 1), Color(1, 0.62f, 0.65f, 1), Color(1, 1, 1, 1)})
            EXPECT_GE(Contrast(text->color, Over(middle, scene)), 7) << "over " << scene.r << "," << scene.g;
    }
    // A hidden tip takes its plate with it.
    engine::GameObject* tips = Widget("TapPanel/tasteTips");
    // This tip was the last case of the loop and is still active here, so the check sees a real
    // change from shown to hidden.
    tips->SetActive(false);
    host.RunFrames(1);
    EXPECT_FALSE(tips->GetComponent<game::PromptPlate>()->plate->isActiveAndEnabled());
}

TEST_F(PanelTest, DimmingTurnsTheSceneGreyNotMuddy) {
    // Behind the failure panel a bright table cloth or wall turns a dim grey: its colour mostly
    // gone, not darkened into olive or maroon.
    const Color dim = panel()->mask->color;
    // Checks the mask's own hue with its alpha left out. A tinted mask would add its tint to every
    // scene, however strongly it covers.
    EXPECT_LT(Chroma(ToLab({dim.r, dim.g, dim.b, 1})), 6) << "the dimming colour itself is grey";
    const Color scenes[] = {{1, 0.62f, 0.65f, 1},
                            {1, 0.9f, 0.3f, 1},
                            {0.9f, 0.2f, 0.2f, 1},
                            {0.5f, 0.85f, 0.7f, 1},
                            {0.3f, 0.62f, 0.95f, 1}};
    for (Color scene : scenes) {
        const Lab before = ToLab(scene), after = ToLab(Over(dim, scene));
        // Chroma must drop by more than half: a scene with a chroma of 50 may keep 20 at most.
        // Plain black at low alpha would darken the scene and still leave it coloured.
        EXPECT_LE(Chroma(after), 0.4 * Chroma(before)) << scene.r << "," << scene.g << "," << scene.b;
        // The scene stays visible but clearly dimmed: one with L = 80 must end between 25 and 60.
        EXPECT_GT(after.L, 25);
        EXPECT_LT(after.L, 0.75 * before.L);
    }
}

TEST_F(PanelTest, PourBarTargetIsABoldMarkOverTheFill) {
    // Fill, back and mark are all direct children of this group. Their local positions can
    // therefore be compared as they are, and their sibling order is their drawing order.
    engine::Transform* tips = panel()->tasteTipsGroup->transform();
    engine::Transform* fill = tips->Find("fillProgress");
    engine::Transform* back = tips->Find("back");
    engine::Transform* mark = tips->Find("targetLine");
    ASSERT_TRUE(fill && back && mark);
    EXPECT_GT(mark->GetSiblingIndex(), fill->GetSiblingIndex()) << "drawn over the rising fill";
    auto* fillRect = fill->gameObject()->GetComponent<engine::RectTransform>();
    auto* markRect = mark->gameObject()->GetComponent<engine::RectTransform>();
    auto* backRect = back->gameObject()->GetComponent<engine::RectTransform>();
    // The bar stands at 0.85 when the region is just full.
    const float target = fill->localPosition().y - fillRect->size().y / 2 + 0.85f * fillRect->size().y;
    EXPECT_NEAR(mark->localPosition().y, target, 0.5f);
    EXPECT_GT(markRect->size().x, backRect->size().x) << "reaches past both sides of the bar";
    // As bold as the bar: its painted band is a good part of the bar's width thick.
    auto* image = mark->gameObject()->GetComponent<engine::Image>();
    ASSERT_TRUE(image && image->sprite && image->sprite->texture);
    const engine::Texture2D& picture = *image->sprite->texture;
    // Counts the pixels more than half opaque down the middle column, so transparent padding in
    // the picture does not make the mark look thicker than it is.
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        painted += picture.GetPixel32(picture.width() / 2, y).a > 128;
    // Turns pixels into layout units: 16 painted rows of a 32-row picture, drawn 40 high, make a
    // band 20 thick.
    const float thickness = painted * markRect->size().y / picture.height();
    EXPECT_GE(thickness, 0.25f * fillRect->size().x);
}

TEST_F(PanelTest, FlavourPinsStandClearOfOneAnother) {
    engine::Transform* row = manager()->TasteInstructionParent->transform();
    ASSERT_NE(row->gameObject()->GetComponent<game::PinRow>(), nullptr);
    // Deliberately out of order: the pins are made in a different order from the one they stand
    // in. The first three crowd around 20, and the last is far from them.
    const float xs[] = {40, 0, 20, 400};
    std::vector<engine::GameObject*> pins;
    for (float x : xs) {
        engine::GameObject* pin = engine::Resources::Instantiate("SpritePrefab/TasteInstruction", row);
        ASSERT_NE(pin, nullptr);
        pin->transform()->SetLocalPosition({x, -300, 0});
        pins.push_back(pin);
    }
    host.RunFrames(2);
    const float width = pins[0]->GetComponent<engine::RectTransform>()->size().x;
    // Named from left to right by starting place: the pin from 0, then 20, then 40. Sorting by
    // creation order would fail the gaps below. The starting middle is (0 + 20 + 40) / 3 = 20,
    // which the spread must keep.
    const float a = pins[1]->transform()->localPosition().x, b = pins[2]->transform()->localPosition().x,
                c = pins[0]->transform()->localPosition().x;
    EXPECT_GE(b - a, width) << "in their order, clear of one another";
    EXPECT_GE(c - b, width);
    EXPECT_NEAR((a + b + c) / 3, 20, 0.01f) << "the crowded three keep their middle";
    EXPECT_FLOAT_EQ(pins[3]->transform()->localPosition().x, 400) << "a pin with room stays put";
    // Spreading works along x only, so the height given at the start has to survive it.
    for (engine::GameObject* pin : pins)
        EXPECT_FLOAT_EQ(pin->transform()->localPosition().y, -300);
}

TEST_F(PanelTest, DipMarkIsBoldWithAPointerAtEachEnd) {
    const game::GameData& gd = *game::G::dc().gd;
    for (const auto& model : gd.popsicleModels) {
        SCOPED_TRACE(model->modelName);
        engine::GameObject* lolly = engine::Resources::Instantiate("PopsiclePrefab/" + model->modelName);
        ASSERT_NE(lolly, nullptr);
        engine::GameObject* mark = lolly->GetComponent<game::PopsicleSetting>()->targetLine.Get();
        ASSERT_NE(mark, nullptr);
        auto* bar = mark->GetComponent<engine::MeshRenderer>();
        // These bounds are in the mark's own space. The pointers are children of the mark, so
        // their local positions can be measured against them directly.
        const engine::Bounds barBounds = bar->mesh->bounds();
        EXPECT_GE(barBounds.size().y, 0.04f) << "thick enough to see from the dip camera";
        const float middleY = barBounds.center().y;
        EXPECT_NEAR(middleY, game::DipRule::MARK_OFFSET, 1e-4f) << "the bar's middle is the judged height";
        int pointers = 0;
        for (const char* side : {"pointerLeft", "pointerRight"}) {
            engine::Transform* pointer = mark->transform()->Find(side);
            ASSERT_NE(pointer, nullptr) << side;
            ++pointers;
            auto* renderer = pointer->gameObject()->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->mesh);
            // Its tip (the mesh origin) at the bar's height, just beyond the bar's end.
            EXPECT_NEAR(pointer->localPosition().y, middleY, 1e-4f) << side;
            // Distance from the bar's middle less half its width, with fabs so that one formula
            // serves both ends. For a bar 1 wide, a pointer 0.55 from the middle is 0.05 beyond
            // the end; a negative value would mean it overlaps the bar.
            const float beyond =
                std::fabs(pointer->localPosition().x - barBounds.center().x) - barBounds.size().x / 2;
            EXPECT_GT(beyond, 0) << side;
            EXPECT_LT(beyond, 0.1f) << side;
        }
        EXPECT_EQ(pointers, 2);
        // A bright core in a dark rim: on every flavour one of the two stands out clearly.
        engine::Transform* rim = mark->transform()->Find("rim");
        ASSERT_NE(rim, nullptr);
        // Neither colour has to suit every flavour. If the core nearly matches one, the rim must
        // differ from it by 30, so changing either colour means checking the pair against all
        // flavours.
        const Color core = bar->sharedMaterial()->color();
        const Color edge = rim->gameObject()->GetComponent<engine::MeshRenderer>()->sharedMaterial()->color();
        for (const auto& flavour : gd.popsicles)
            EXPECT_GE(std::max(DeltaE2000(core, flavour->GetColor()), DeltaE2000(edge, flavour->GetColor())),
                      30)
                << flavour->popsicleTasteName;
        engine::GameObject::Destroy(lolly);
    }
}

}  // namespace uitest
