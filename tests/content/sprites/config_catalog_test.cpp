/*
 * Checks that the game's own configuration can be turned into a sprite catalog with nothing lost,
 * and that each name it hands to the panel then loads a picture. The data goes from the data
 * center through the catalog into the registered sprites, so the load, the conversion and the
 * registration must run in that order. A second test needs no data: it covers the guessing of
 * flavour signs and topping kinds from bare names.
 */
#include <gtest/gtest.h>

#include "content/sprites/catalog_from_game_data.hpp"
#include "content/sprites/panel_sprites.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/texture2d.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"

namespace {

using engine::Resources;

TEST(ContentSpritesConfiguration, ShippedConfigurationMakesEveryPicture) {
    // The registry is shared by the whole process, so pictures left by another test are dropped
    // before the asset root is set.
    Resources::UnregisterAll();
    Resources::SetAssetRoot(Resources::DefaultAssetRoot());
    ASSERT_TRUE(game::G::dc().Load());
    // The data is dereferenced on the next line, so a null pointer has to end the test here.
    ASSERT_TRUE(game::G::dc().gd);
    const game::GameData& gd = *game::G::dc().gd;
    content::SpriteCatalog catalog = content::CatalogFromGameData(gd);
    // Equal sizes on top of an empty problem list show that no configured row was dropped on the
    // way into the catalog.
    EXPECT_TRUE(catalog.Problems().empty());
    EXPECT_EQ(catalog.flavours.size(), gd.popsicles.size());
    EXPECT_EQ(catalog.moulds.size(), gd.popsicleModels.size());
    EXPECT_EQ(catalog.targets.size(), gd.levelDatas.size());
    EXPECT_EQ(catalog.toppings.size(), gd.material_s.size());
    EXPECT_TRUE(content::RegisterPanelSprites(catalog).empty());
    // Every name the configuration hands to the panel has its picture.
    for (const auto& m : gd.popsicleModels)
        EXPECT_EQ(
            Resources::Load<engine::Sprite>(std::string(content::sprite_paths::MODEL) + m->modelName)->name,
            m->modelName);
    // A flavour needs two pictures under one name: a sprite for its taste and a texture for its
    // bottle.
    for (const auto& f : gd.popsicles) {
        EXPECT_TRUE(Resources::Load<engine::Sprite>(std::string(content::sprite_paths::TASTE) +
                                                    f->popsicleTasteName));
        EXPECT_TRUE(Resources::Load<engine::Texture2D>(std::string(content::sprite_paths::BOTTLE_TEXTURE) +
                                                       f->popsicleTasteName));
    }
    for (const auto& t : gd.material_s)
        EXPECT_EQ(
            Resources::Load<engine::Sprite>(std::string(content::sprite_paths::SEASONING) + t->materialName)
                ->name,
            t->materialName);
    for (const auto& l : gd.levelDatas)
        EXPECT_TRUE(Resources::Load<engine::Sprite>(std::string(content::sprite_paths::TARGET_POPSICLE) +
                                                    l->targetIconName));
    // Level 4 orders strawberry over mango in the first mould.
    const content::TargetArt* first = catalog.FindTarget("target_4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->mould, "Model1");
    // The vector comparison includes the order, so mango before strawberry would fail.
    EXPECT_EQ(first->flavours, (std::vector<std::string>{"strawberry", "mango"}));
    EXPECT_EQ(catalog.FindFlavour("strawberry")->glyph, content::FlavourGlyph::Strawberry);
    Resources::UnregisterAll();
}

TEST(ContentSpritesConfiguration, GuessesSignsFromNames) {
    struct Case {
        const char* name;
        content::FlavourGlyph glyph;
    };
    // The names show the matching rules: case is ignored, a fruit is found inside a longer name
    // such as wild-cherry, and a name with no known fruit, such as durian, falls back to the
    // letter sign.
    const Case cases[] = {
        {"Strawberry", content::FlavourGlyph::Strawberry}, {"wild-cherry", content::FlavourGlyph::Cherry},
        {"blueberry", content::FlavourGlyph::Blueberry},   {"lemon_ice", content::FlavourGlyph::Lemon},
        {"coconut", content::FlavourGlyph::Coconut},       {"durian", content::FlavourGlyph::Letter}};
    for (const Case& c : cases)
        EXPECT_EQ(content::GlyphForFlavourName(c.name), c.glyph) << c.name;
    EXPECT_EQ(content::ToppingKindForName("choc_chips"), content::ToppingKind::ChocolateChips);
    EXPECT_EQ(content::ToppingKindForName("sprinkles"), content::ToppingKind::Sprinkles);
    // No topping kind matches this name, so it gets the fallback, Candy.
    EXPECT_EQ(content::ToppingKindForName("gravel"), content::ToppingKind::Candy);
}

}  // namespace
