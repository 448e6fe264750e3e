/*
 * Connects resource paths to the painters, so that a panel picture is drawn when its path is
 * loaded. Pictures that do not depend on the catalog come from one table of paths and makers, used
 * both to register them and to list them. Catalog pictures go through a maker per family that
 * looks the name up and returns null when it cannot draw it. Registration copies the catalog once
 * and the makers share that copy, so the caller's catalog may go away afterwards. The listing
 * functions only build path strings and draw nothing.
 */
#include "content/sprites/panel_sprites.hpp"

#include <functional>
#include <memory>
#include <optional>

#include "content/sprites/panel_painters.hpp"
#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"

namespace content {

using engine::Canvas2D;
using engine::Resources;
using engine::Sprite;
using engine::Texture2D;
using SpriteMaker = std::function<std::shared_ptr<Sprite>()>;

namespace {

// Each key serves twice, as the end of the resource path and as the argument that tells
// PaintNumberGlyph what to draw.
const char* const NUMBER_KEYS[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "percent"};
// The index is the expression value given to PaintMood, so reordering these names would put a face
// under another mood's path.
const char* const MOOD_NAMES[MOOD_COUNT] = {"Sad", "Idle", "Happy", "Wink", "Shock", "Angery"};

/// The fixed pictures: path and maker.
std::vector<std::pair<std::string, SpriteMaker>> FixedSprites() {
    namespace p = sprite_paths;
    std::vector<std::pair<std::string, SpriteMaker>> list;
    for (const char* key : NUMBER_KEYS) {
        std::string k = key;
        // The key is captured by copy because the maker outlives this loop. Paths are joined
        // without adding a separator, so the prefix constant must already end in whatever belongs
        // before the name.
        list.push_back({p::GREAT_NUMBER + k, [k] { return PaintNumberGlyph(NumberStyle::Great, k); }});
        list.push_back({p::GOOD_NUMBER + k, [k] { return PaintNumberGlyph(NumberStyle::Good, k); }});
    }
    list.push_back({p::GRADE_GOOD, [] { return PaintGradeWord(GradeWord::Good); }});
    list.push_back({p::GRADE_GREAT, [] { return PaintGradeWord(GradeWord::Great); }});
    list.push_back({p::GRADE_PERFECT, [] { return PaintGradeWord(GradeWord::Perfect); }});
    for (int e = 0; e < MOOD_COUNT; ++e)
        list.push_back({p::EMOJI + std::string(MOOD_NAMES[e]), [e] { return PaintMood(e); }});
    const std::pair<const char*, SettingsIcon> settings[] = {
        {p::SOUND_ON, SettingsIcon::SoundOn}, {p::SOUND_OFF, SettingsIcon::SoundOff},
        {p::SHAKE_ON, SettingsIcon::ShakeOn}, {p::SHAKE_OFF, SettingsIcon::ShakeOff},
        {p::GEAR, SettingsIcon::Gear},        {p::CLOSE_BUTTON, SettingsIcon::Close}};
    for (const auto& [path, icon] : settings)
        list.push_back({path, [icon = icon] { return PaintSettingsIcon(icon); }});
    const std::pair<const char*, ButtonColor> buttons[] = {{p::BUTTON_GREEN, ButtonColor::Green},
                                                           {p::BUTTON_BLUE, ButtonColor::Blue},
                                                           {p::BUTTON_ORANGE, ButtonColor::Orange},
                                                           {p::BUTTON_PINK, ButtonColor::Pink},
                                                           {p::BUTTON_PURPLE, ButtonColor::Purple}};
    for (const auto& [path, color] : buttons)
        list.push_back({path, [color = color] { return PaintPillButton(color); }});
    list.push_back({p::PILL_BUTTON, [] { return PaintTintablePill(true); }});
    list.push_back({p::PILL, [] { return PaintTintablePill(false); }});
    // Painters without parameters fit SpriteMaker as they are. Those that take an argument need a
    // lambda to fix it.
    list.push_back({p::CARD, PaintCard});
    list.push_back({p::TARGET_FRAME, PaintTargetFrame});
    list.push_back({p::CHOICE_PLATE, PaintChoicePlate});
    list.push_back({p::WISH_BUBBLE, PaintWishBubble});
    list.push_back({p::LEVEL_BADGE, PaintLevelBadge});
    list.push_back({p::STAR_FILLED, [] { return PaintStar(true); }});
    list.push_back({p::STAR_EMPTY, [] { return PaintStar(false); }});
    list.push_back({p::STAR, PaintTintableStar});
    list.push_back({p::BAR_BACK, [] { return PaintBar(BarPart::Back); }});
    list.push_back({p::BAR_FILL, [] { return PaintBar(BarPart::Fill); }});
    list.push_back({p::POUR_BAR_BACK, [] { return PaintBar(BarPart::PourBack); }});
    list.push_back({p::BAR_FILL_VERTICAL, [] { return PaintBar(BarPart::FillVertical); }});
    list.push_back({p::POUR_MARK, PaintPourMark});
    list.push_back({p::PROMPT_PLATE, PaintPromptPlate});
    const std::pair<const char*, SliderPart> slider[] = {
        {p::SLIDER_TRACK, SliderPart::Track},   {p::SLIDER_GOOD, SliderPart::GoodBand},
        {p::SLIDER_LATE, SliderPart::LateBand}, {p::SLIDER_ELAPSED, SliderPart::Elapsed},
        {p::SLIDER_HANDLE, SliderPart::Handle}, {p::SLIDER_GOOD_MARKER, SliderPart::GoodMarker}};
    for (const auto& [path, part] : slider)
        list.push_back({path, [part = part] { return PaintSliderPart(part); }});
    list.push_back({p::FINGER, PaintFinger});
    list.push_back({p::OUTLET_MARKER, PaintOutletMarker});
    list.push_back({p::INSTRUCTION_PIN, PaintInstructionPin});
    list.push_back({p::COIN_ICON, PaintCoinIcon});
    return list;
}

/// The colours of an ordered lolly's flavours, or nothing when one is unknown.
std::optional<std::vector<engine::Color>> TargetColors(const SpriteCatalog& catalog,
                                                       const TargetArt& target) {
    // Colours keep the order of the flavours, repeats included, because PaintTargetLolly matches
    // them to regions by index, with index 0 as the top band. A target without flavours gives an
    // empty list, not nullopt, so callers have to test for both.
    std::vector<engine::Color> colors;
    for (const std::string& name : target.flavours) {
        const FlavourArt* f = catalog.FindFlavour(name);
        // One unknown flavour rejects the whole target, since leaving it out would move the later
        // colours to the wrong regions.
        if (!f) return std::nullopt;
        colors.push_back(f->color);
    }
    return colors;
}

}  // namespace

// Returns the catalog's problems after logging them. They do not stop the registration: entries
// that can be drawn are still registered, and the rest are left to the checks in the makers.
std::vector<std::string> RegisterPanelSprites(const SpriteCatalog& source) {
    // The makers run later, on first load; they share one copy of the catalog.
    auto catalog = std::make_shared<const SpriteCatalog>(source);
    std::vector<std::string> problems = catalog->Problems();
    for (const std::string& p : problems)
        engine::Log::Error("panel pictures: " + p);

    for (auto& [path, maker] : FixedSprites())
        Resources::Register<Sprite>(path, maker);
    Resources::Register<Texture2D>(sprite_paths::COIN_SHEET, PaintCoinSheet);

    // Each family has one maker by name. It serves the family's prefix, so that any name is
    // drawn when the catalog knows it and refused otherwise; every drawable name of the catalog
    // is registered exactly as well, so that Resources::Exists (which knows exact paths only)
    // answers for it.
    using SpriteByName = std::function<std::shared_ptr<Sprite>(const std::string&)>;
    // The lookup happens at each call, and the lambda holds the shared catalog, so the pointer it
    // finds stays valid while the picture is painted.
    SpriteByName taste = [catalog](const std::string& name) -> std::shared_ptr<Sprite> {
        const FlavourArt* f = catalog->FindFlavour(name);
        return f ? PaintFlavourBadge(*f) : nullptr;
    };
    // Bottle labels are textures, not sprites, so they need a function type of their own and
    // cannot go through the exact helper below.
    std::function<std::shared_ptr<Texture2D>(const std::string&)> bottle =
        [catalog](const std::string& name) -> std::shared_ptr<Texture2D> {
        const FlavourArt* f = catalog->FindFlavour(name);
        return f ? PaintBottleLabel(*f) : nullptr;
    };
    SpriteByName mould = [catalog](const std::string& name) -> std::shared_ptr<Sprite> {
        const MouldArt* m = catalog->FindMould(name);
        // An outline needs three points to enclose an area. The null test comes first, so the
        // outline is read only when the mould was found.
        return m && m->outline.size() >= 3 ? PaintMouldButton(*m) : nullptr;
    };
    SpriteByName topping = [catalog](const std::string& name) -> std::shared_ptr<Sprite> {
        const ToppingArt* t = catalog->FindTopping(name);
        return t ? PaintToppingIcon(*t) : nullptr;
    };
    SpriteByName target = [catalog](const std::string& name) -> std::shared_ptr<Sprite> {
        const TargetArt* t = catalog->FindTarget(name);
        if (!t) return nullptr;
        const MouldArt* m = catalog->FindMould(t->mould);
        auto colors = TargetColors(*catalog, *t);
        // A target depends on other entries: its mould must exist and have a drawable outline, and
        // all its flavours must be known, with at least one of them. The optional is tested before
        // its content is read.
        if (!m || m->outline.size() < 3 || !colors || colors->empty()) return nullptr;
        return PaintTargetLolly(t->name, *m, *colors);
    };
    // The prefix makers receive a name that need not be in the catalog, which is why each lambda
    // above has a null path.
    Resources::RegisterPrefix<Sprite>(sprite_paths::TASTE, taste);
    Resources::RegisterPrefix<Texture2D>(sprite_paths::BOTTLE_TEXTURE, bottle);
    Resources::RegisterPrefix<Sprite>(sprite_paths::MODEL, mould);
    Resources::RegisterPrefix<Sprite>(sprite_paths::SEASONING, topping);
    Resources::RegisterPrefix<Sprite>(sprite_paths::TARGET_POPSICLE, target);

    auto exact = [](const std::string& path, const SpriteByName& maker, const std::string& name) {
        // Both captures are copies of what the reference parameters refer to. The maker's copy
        // also keeps the shared catalog alive for as long as the registration exists.
        Resources::Register<Sprite>(path + name, [maker, name] { return maker(name); });
    };
    for (const FlavourArt& f : catalog->flavours) {
        exact(sprite_paths::TASTE, taste, f.name);
        Resources::Register<Texture2D>(sprite_paths::BOTTLE_TEXTURE + f.name,
                                       [bottle, name = f.name] { return bottle(name); });
    }
    for (const MouldArt& m : catalog->moulds)
        if (m.outline.size() >= 3) exact(sprite_paths::MODEL, mould, m.name);
    for (const ToppingArt& t : catalog->toppings)
        exact(sprite_paths::SEASONING, topping, t.name);
    for (const TargetArt& t : catalog->targets) {
        const MouldArt* m = catalog->FindMould(t.mould);
        auto colors = TargetColors(*catalog, t);
        // Repeats the conditions of the target maker, and the two must change together. For
        // example, a target naming one unknown flavour gets no exact path, and a load through the
        // prefix returns null for it too.
        if (m && m->outline.size() >= 3 && colors && !colors->empty())
            exact(sprite_paths::TARGET_POPSICLE, target, t.name);
    }
    return problems;
}

std::vector<std::string> PanelSpritePaths(const SpriteCatalog& catalog) {
    std::vector<std::string> paths;
    // Builds the whole table just for its paths. The makers are created and dropped without being
    // run.
    for (auto& entry : FixedSprites())
        paths.push_back(entry.first);
    for (const FlavourArt& f : catalog.flavours)
        paths.push_back(sprite_paths::TASTE + f.name);
    for (const MouldArt& m : catalog.moulds)
        paths.push_back(sprite_paths::MODEL + m.name);
    for (const ToppingArt& t : catalog.toppings)
        paths.push_back(sprite_paths::SEASONING + t.name);
    for (const TargetArt& t : catalog.targets)
        paths.push_back(sprite_paths::TARGET_POPSICLE + t.name);
    return paths;
}

// Kept apart from PanelSpritePaths because these paths are registered as Texture2D, and a resource
// is registered under its type.
std::vector<std::string> PanelTexturePaths(const SpriteCatalog& catalog) {
    std::vector<std::string> paths{sprite_paths::COIN_SHEET};
    for (const FlavourArt& f : catalog.flavours)
        paths.push_back(sprite_paths::BOTTLE_TEXTURE + f.name);
    return paths;
}

// The texture and the sprite get the same name. The border is set after creation, and callers that
// leave it out get the default of zero on all four sides.
std::shared_ptr<Sprite> SpriteOf(const Canvas2D& canvas, const std::string& name, engine::Vector4 border) {
    auto sprite = Sprite::FromTexture(canvas.ToTexture(name), name);
    sprite->border = border;
    return sprite;
}

}  // namespace content
