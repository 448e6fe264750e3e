/*
 * Builds sprite catalogs by hand, so a test can have one without reading a configuration. A
 * catalog is tied together by names: a target gives the name of its mould and the names of its
 * flavours, so a renamed mould or flavour has to be renamed in the targets too. Both functions
 * return a new object, so a test can change its own without touching another's. TestCatalog is the
 * wider set and ShippedCatalog the smaller one.
 */
#pragma once
// A catalog like the one the shipped configuration makes: six flavours, three moulds drawn from
// the game's lolly outlines, the ordered lollies of seven levels and three toppings.

#include "content/meshes/lolly_shapes.hpp"
#include "content/sprites/sprite_catalog.hpp"

namespace sprites_test {

// Holds ten flavours, six moulds, six targets and six toppings, so it reaches glyphs, outlines and
// topping kinds that ShippedCatalog leaves out.
inline content::SpriteCatalog TestCatalog() {
    using content::FlavourGlyph;
    content::SpriteCatalog c;
    // Colour parts run from 0 to 1. The durian is the one entry that takes Letter instead of a
    // glyph of its own name.
    c.flavours = {{"strawberry", {0.93f, 0.26f, 0.36f}, FlavourGlyph::Strawberry},
                  {"mango", {1, 0.66f, 0.13f}, FlavourGlyph::Mango},
                  {"lime", {0.55f, 0.83f, 0.25f}, FlavourGlyph::Lime},
                  {"blueberry", {0.31f, 0.38f, 0.85f}, FlavourGlyph::Blueberry},
                  {"grape", {0.56f, 0.27f, 0.68f}, FlavourGlyph::Grape},
                  {"coconut", {0.97f, 0.95f, 0.9f}, FlavourGlyph::Coconut},
                  {"cherry", {0.8f, 0.1f, 0.2f}, FlavourGlyph::Cherry},
                  {"lemon", {1, 0.9f, 0.3f}, FlavourGlyph::Lemon},
                  {"orange", {1, 0.55f, 0.1f}, FlavourGlyph::Orange},
                  {"durian", {0.8f, 0.75f, 0.4f}, FlavourGlyph::Letter}};
    const content::LollyShapeId shapes[] = {content::LollyShapeId::RoundBar, content::LollyShapeId::Rocket,
                                            content::LollyShapeId::Heart,    content::LollyShapeId::Star,
                                            content::LollyShapeId::Fish,     content::LollyShapeId::Bear};
    // Moulds are numbered from 1, so the order of shapes decides their names: RoundBar is Model1,
    // Rocket Model2, Bear Model6. Moving an entry changes the outline behind a target.
    int i = 1;
    for (auto s : shapes) {
        // Reads i before the push_back below raises it, so the two borders go to Model2, the
        // Rocket; the other five moulds get one border at 0.5.
        std::vector<float> borders = i == 2 ? std::vector<float>{0.33f, 0.66f} : std::vector<float>{0.5f};
        c.moulds.push_back({"Model" + std::to_string(i++), content::LollyOutline(s), borders});
    }
    c.targets = {{"target_1", "Model1", {"strawberry", "mango"}},
                 {"target_2", "Model2", {"lime", "strawberry", "mango"}},
                 {"target_3", "Model3", {"mango", "blueberry"}},
                 {"target_4", "Model4", {"grape", "lime"}},
                 {"target_5", "Model5", {"blueberry", "grape", "strawberry"}},
                 {"target_6", "Model6", {"coconut", "mango"}}};
    c.toppings = {{"sprinkles", content::ToppingKind::Sprinkles},  {"nuts", content::ToppingKind::Nuts},
                  {"stars", content::ToppingKind::Stars},          {"hearts", content::ToppingKind::Hearts},
                  {"chips", content::ToppingKind::ChocolateChips}, {"gummies", content::ToppingKind::Candy}};
    return c;
}

/// The catalog the shipped configuration makes (six flavours, three moulds, seven ordered
/// lollies, three toppings), for measuring start-up.
inline content::SpriteCatalog ShippedCatalog() {
    using content::FlavourGlyph;
    content::SpriteCatalog c;
    c.flavours = {{"strawberry", {0.93f, 0.26f, 0.36f}, FlavourGlyph::Strawberry},
                  {"mango", {1, 0.66f, 0.13f}, FlavourGlyph::Mango},
                  {"lime", {0.55f, 0.83f, 0.25f}, FlavourGlyph::Lime},
                  {"blueberry", {0.31f, 0.38f, 0.85f}, FlavourGlyph::Blueberry},
                  {"grape", {0.56f, 0.27f, 0.68f}, FlavourGlyph::Grape},
                  {"coconut", {0.97f, 0.95f, 0.9f}, FlavourGlyph::Coconut}};
    // The border lists are empty here, unlike those in TestCatalog.
    c.moulds = {{"Model1", content::LollyOutline(content::LollyShapeId::RoundBar), {}},
                {"Model2", content::LollyOutline(content::LollyShapeId::Rocket), {}},
                {"Model3", content::LollyOutline(content::LollyShapeId::Heart), {}}};
    // Seven targets share three moulds: Model1 serves targets 1, 3 and 7, Model2 serves 2 and 5,
    // Model3 serves 4 and 6.
    c.targets = {{"target_1", "Model1", {"strawberry", "mango"}},
                 {"target_2", "Model2", {"lime", "strawberry", "mango"}},
                 {"target_3", "Model1", {"mango", "blueberry"}},
                 {"target_4", "Model3", {"grape", "lime"}},
                 {"target_5", "Model2", {"blueberry", "grape", "strawberry"}},
                 {"target_6", "Model3", {"coconut", "mango"}},
                 {"target_7", "Model1", {"coconut", "grape"}}};
    c.toppings = {{"sprinkles", content::ToppingKind::Sprinkles},
                  {"nuts", content::ToppingKind::Nuts},
                  {"stars", content::ToppingKind::Stars}};
    return c;
}

}  // namespace sprites_test
