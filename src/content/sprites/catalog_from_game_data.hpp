#pragma once
// The sprite catalog of a loaded configuration.

#include <functional>
#include <optional>
#include <string>

#include "content/meshes/lolly_shapes.hpp"
#include "content/sprites/sprite_catalog.hpp"

namespace game {
struct GameData;
}  // namespace game

namespace content {

/// Which lolly shape a mould of the configuration has (by its modelName and its position in the
/// mould table); nothing for a mould without one.
using MouldShapeOf =
    std::function<std::optional<LollyShapeId>(const std::string& modelName, size_t position)>;

/// The shape named like the mould ("Heart"), else the shapes in their fixed order by the mould's
/// position in the table (the first mould a RoundBar, the second a Rocket, ...).
std::optional<LollyShapeId> DefaultMouldShape(const std::string& modelName, size_t position);

/// Flavours with their colour (popsicleColor) and a fruit sign guessed from the name; moulds
/// with their lolly outline (regions split by equal area, as the moulds split them); one ordered
/// lolly per level (targetIconName, the mould of modelId, the flavours of tasteOrder); toppings
/// with a sign guessed from materialName. A level naming a missing mould or flavour still makes
/// an entry with the missing name, which RegisterPanelSprites reports and refuses alone.
/// Expects `gd.Init()` to have filled the lookup tables.
SpriteCatalog CatalogFromGameData(const game::GameData& gd, const MouldShapeOf& shapeOf = DefaultMouldShape);

}  // namespace content
