#pragma once
// Which lolly shape each mould of the configuration has. One answer for every place that shows a
// mould: its button picture, its body and lid plate, its chocolate coat, the lolly made in it,
// its region maps and the picture of an ordered lolly made in it.

#include <cstddef>
#include <string>

#include "content/meshes/lolly_shapes.hpp"
#include "content/sprites/sprite_catalog.hpp"

namespace game {
struct GameData;
}  // namespace game

namespace content {

/// A mould named after a lolly shape ("Heart") takes that shape; any other takes the shapes in
/// their fixed order by its position in the mould table (the first a RoundBar, the second a
/// Rocket, ...), wrapping round.
LollyShapeId MouldShapeAt(const std::string& modelName, size_t position);

/// The shape of the mould called `modelName` in `gd`'s mould table. Several records with one
/// name share the shape of the first; a name the table does not hold takes the first shape.
LollyShapeId LollyShapeForModel(const game::GameData& gd, const std::string& modelName);
/// The same in the loaded configuration (G::dc().gd).
LollyShapeId LollyShapeForModel(const std::string& modelName);

/// The panel pictures' catalog of `gd`: its moulds drawn in the shapes above, with the region
/// borders their region records split them into (the cuts of the mould body and of the region
/// map), so that an ordered lolly's picture shows the bands the mould pours.
SpriteCatalog LollyCatalog(const game::GameData& gd);

}  // namespace content
