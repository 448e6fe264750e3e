/*
 * Builds the sprite catalog from the loaded game tables, keeping their row order. Null rows are
 * skipped, and so are rows whose name is already in the catalog, so the first of several equal
 * names wins. Levels point to moulds and flavours by id, which are resolved to names through the
 * lookup dictionaries rather than the catalog.
 */
#include "content/sprites/catalog_from_game_data.hpp"

#include "game/data/g.hpp"
#include "game/data/game_data.hpp"

namespace content {

std::optional<LollyShapeId> DefaultMouldShape(const std::string& modelName, size_t position) {
    if (auto named = LollyShapeFromName(modelName)) return named;
    const auto& all = AllLollyShapes();
    // The remainder wraps round, so a table with more moulds than shapes starts again at the first
    // shape.
    return all[position % all.size()];
}

SpriteCatalog CatalogFromGameData(const game::GameData& gd, const MouldShapeOf& shapeOf) {
    SpriteCatalog catalog;
    for (const auto& flavour : gd.popsicles) {
        if (!flavour || catalog.FindFlavour(flavour->popsicleTasteName)) continue;
        catalog.flavours.push_back({flavour->popsicleTasteName,
                                    game::G::ColorFromString(flavour->popsicleColor),
                                    GlyphForFlavourName(flavour->popsicleTasteName)});
    }
    for (size_t i = 0; i < gd.popsicleModels.size(); ++i) {
        const auto& model = gd.popsicleModels[i];
        // The index counts skipped rows too, so a null or repeated mould still uses up its
        // position when shapes are handed out.
        if (!model || catalog.FindMould(model->modelName)) continue;
        MouldArt art{model->modelName, {}, {}};
        // A mould without a shape is still listed, with an empty outline.
        if (auto shape = shapeOf(model->modelName, i)) art.outline = LollyOutline(*shape);
        catalog.moulds.push_back(std::move(art));
    }
    for (const auto& level : gd.levelDatas) {
        if (!level || catalog.FindTarget(level->targetIconName)) continue;
        TargetArt target{level->targetIconName, {}, {}};
        if (auto model = gd.popsicleModelsDict.Find(level->modelId))
            target.mould = model->modelName;
        else
            target.mould = "(mould " + std::to_string(level->modelId) + ")";
        // A taste order that does not parse leaves the flavour list empty. One that does keeps its
        // order and its repeats, so 3, 3, 5 gives three entries.
        if (auto ids = game::ParseIntList(level->tasteOrder)) {
            for (int id : *ids) {
                auto flavour = gd.popsiclesDict.Find(id);
                target.flavours.push_back(flavour ? flavour->popsicleTasteName
                                                  : "(flavour " + std::to_string(id) + ")");
            }
        }
        catalog.targets.push_back(std::move(target));
    }
    for (const auto& topping : gd.material_s) {
        if (!topping || catalog.FindTopping(topping->materialName)) continue;
        catalog.toppings.push_back({topping->materialName, ToppingKindForName(topping->materialName)});
    }
    return catalog;
}

}  // namespace content
