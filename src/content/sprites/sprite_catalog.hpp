#pragma once
// What the panel pictures are drawn from: the flavours, moulds, ordered lollies and toppings of
// the loaded configuration, each with just enough description to draw it.

#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace content {

/// The white sign on a flavour's badge, so that the flavour can be told by shape as well as by
/// colour. `Letter` shows the flavour name's first letter.
enum class FlavourGlyph { Strawberry, Mango, Lime, Lemon, Orange, Blueberry, Grape, Cherry, Coconut, Letter };

/// A fruit sign for a flavour name ("strawberry" gives Strawberry, "wild-cherry" Cherry), else
/// Letter.
FlavourGlyph GlyphForFlavourName(const std::string& name);

struct FlavourArt {
    std::string name;  // the flavour's popsicleTasteName
    engine::Color color;
    FlavourGlyph glyph = FlavourGlyph::Letter;
};

/// A mould: its lolly outline in lolly units (x right, y up, the stick end at the bottom; any
/// orientation and size, it is fitted to the picture) and where its regions meet.
struct MouldArt {
    std::string name;  // the mould's modelName
    std::vector<engine::Vector2> outline;
    /// The region borders as heights between the outline's lowest (0) and highest (1) point,
    /// rising. Region 0 is the top one, filled first; n borders make n + 1 regions.
    std::vector<float> regionBorders;
};

/// An ordered lolly: the mould it is made in and its flavours in filling order.
struct TargetArt {
    std::string name;  // the level's targetIconName
    std::string mould;
    std::vector<std::string> flavours;
};

enum class ToppingKind { Sprinkles, Nuts, Stars, Hearts, ChocolateChips, Candy };

/// A topping sign for a topping name ("sprinkles", "nuts", "stars", "hearts", "chips"), else Candy.
ToppingKind ToppingKindForName(const std::string& name);

struct ToppingArt {
    std::string name;  // the topping's materialName
    ToppingKind kind = ToppingKind::Candy;
};

struct SpriteCatalog {
    std::vector<FlavourArt> flavours;
    std::vector<MouldArt> moulds;
    std::vector<TargetArt> targets;
    std::vector<ToppingArt> toppings;

    const FlavourArt* FindFlavour(const std::string& name) const;
    const MouldArt* FindMould(const std::string& name) const;
    const TargetArt* FindTarget(const std::string& name) const;
    const ToppingArt* FindTopping(const std::string& name) const;
    /// What keeps parts of the catalog from being drawn: an ordered lolly naming an unknown mould
    /// or flavour or having none, a mould with fewer than three outline points or with region
    /// borders that do not rise inside (0, 1). Empty when everything can be drawn.
    std::vector<std::string> Problems() const;
};

}  // namespace content
