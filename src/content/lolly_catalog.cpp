/*
 * Settles a mould's shape from its name or its table position, then uses that shape to work out
 * where the region borders fall in its picture. The catalog and the lookups share one rule, so
 * picture and borders follow the same outline.
 */
#include "content/lolly_catalog.hpp"

#include <algorithm>

#include "content/meshes/region_layout.hpp"
#include "content/sprites/catalog_from_game_data.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/data/game_data.hpp"
#include "game/data/region_record.hpp"

namespace content {

LollyShapeId MouldShapeAt(const std::string& modelName, size_t position) {
    if (auto named = LollyShapeFromName(modelName)) return *named;
    const std::vector<LollyShapeId>& shapes = AllLollyShapes();
    // With n shapes, position n gets shape 0 again.
    return shapes[position % shapes.size()];
}

LollyShapeId LollyShapeForModel(const game::GameData& gd, const std::string& modelName) {
    const auto& models = gd.popsicleModels;
    // The first match wins; null entries are skipped but still take up a position.
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] && models[i]->modelName == modelName) return MouldShapeAt(modelName, i);
    // A name outside the table may still be a shape's own name, so that is tried before the first
    // shape.
    if (auto named = LollyShapeFromName(modelName)) return *named;
    return AllLollyShapes().front();
}

LollyShapeId LollyShapeForModel(const std::string& modelName) {
    return LollyShapeForModel(*game::G::dc().gd, modelName);
}

namespace {

/// The cuts of a region count as rising heights between the outline's lowest (0) and highest (1)
/// point, the catalog's way of writing region borders.
std::vector<float> RegionBorders(LollyShapeId shape, int regionCount) {
    const Outline& outline = LollyOutline(shape);
    Box2 bounds = BoundsOf(outline);
    float height = bounds.size().y;
    std::vector<float> borders;
    // One region has no cuts, and a flat outline would divide by zero below.
    if (regionCount < 2 || height <= 0) return borders;
    // With an outline from y = -1 to 3, a cut at 0 becomes 0.25.
    for (float cutY : EqualAreaCuts(outline, regionCount))
        borders.push_back((cutY - bounds.min.y) / height);
    std::sort(borders.begin(), borders.end());
    return borders;
}

}  // namespace

SpriteCatalog LollyCatalog(const game::GameData& gd) {
    SpriteCatalog catalog = CatalogFromGameData(gd, [&gd](const std::string& name, size_t) {
        return std::optional<LollyShapeId>(LollyShapeForModel(gd, name));
    });
    for (MouldArt& mould : catalog.moulds) {
        for (const auto& model : gd.popsicleModels) {
            if (!model || model->modelName != mould.name) continue;
            // A broken record is check-content's to report; its pictures split by equal area.
            if (const auto& record = model->region) {
                // A count of 0 becomes 1, which yields no borders.
                int regions = std::clamp(record->regionCount(), 1, MAX_REGIONS);
                mould.regionBorders = RegionBorders(LollyShapeForModel(gd, mould.name), regions);
            }
            // Stops at the first record of this name, even one without a region, as the shape
            // lookup does.
            break;
        }
    }
    return catalog;
}

}  // namespace content
