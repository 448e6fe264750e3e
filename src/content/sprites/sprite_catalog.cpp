/*
 * Sorts configured names into drawable signs by keyword, finds catalog entries by exact name and
 * reports entries that cannot be drawn. The two sorters lower-case the name and return at the
 * first keyword found, so the order of their tests decides. The finders return pointers into the
 * catalog's own vectors, which go stale when those vectors are changed. The problem check uses the
 * same finders to follow an ordered lolly to its mould and flavours.
 */
#include "content/sprites/sprite_catalog.hpp"

#include <algorithm>
#include <cctype>

namespace content {

namespace {

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool Has(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

template <typename T>
const T* FindByName(const std::vector<T>& list, const std::string& name) {
    // The comparison is case-sensitive, and with duplicate names the first entry wins.
    for (const T& item : list)
        if (item.name == name) return &item;
    return nullptr;
}

}  // namespace

FlavourGlyph GlyphForFlavourName(const std::string& name) {
    const std::string n = Lower(name);
    if (Has(n, "strawberr")) return FlavourGlyph::Strawberry;
    // The named berries must be tested before the bare "berr" near the end: "strawberry" stops one
    // line earlier, while "raspberry" matches no named fruit and ends as Blueberry.
    if (Has(n, "blueberr") || Has(n, "bilberr")) return FlavourGlyph::Blueberry;
    if (Has(n, "mango") || Has(n, "peach") || Has(n, "apricot")) return FlavourGlyph::Mango;
    if (Has(n, "lime") || Has(n, "kiwi") || Has(n, "mint")) return FlavourGlyph::Lime;
    if (Has(n, "lemon")) return FlavourGlyph::Lemon;
    if (Has(n, "orange") || Has(n, "tangerine") || Has(n, "citrus")) return FlavourGlyph::Orange;
    if (Has(n, "grape")) return FlavourGlyph::Grape;
    if (Has(n, "cherr")) return FlavourGlyph::Cherry;
    if (Has(n, "coconut") || Has(n, "milk") || Has(n, "vanilla")) return FlavourGlyph::Coconut;
    if (Has(n, "berr")) return FlavourGlyph::Blueberry;
    return FlavourGlyph::Letter;
}

ToppingKind ToppingKindForName(const std::string& name) {
    const std::string n = Lower(name);
    if (Has(n, "sprinkle")) return ToppingKind::Sprinkles;
    // The match is on any part of the name, so "Coconut flakes" gives Nuts.
    if (Has(n, "nut") || Has(n, "almond")) return ToppingKind::Nuts;
    if (Has(n, "star")) return ToppingKind::Stars;
    if (Has(n, "heart")) return ToppingKind::Hearts;
    if (Has(n, "chip") || Has(n, "choc")) return ToppingKind::ChocolateChips;
    return ToppingKind::Candy;
}

const FlavourArt* SpriteCatalog::FindFlavour(const std::string& name) const {
    return FindByName(flavours, name);
}
const MouldArt* SpriteCatalog::FindMould(const std::string& name) const {
    return FindByName(moulds, name);
}
const TargetArt* SpriteCatalog::FindTarget(const std::string& name) const {
    return FindByName(targets, name);
}
const ToppingArt* SpriteCatalog::FindTopping(const std::string& name) const {
    return FindByName(toppings, name);
}

std::vector<std::string> SpriteCatalog::Problems() const {
    std::vector<std::string> problems;
    for (const MouldArt& m : moulds) {
        if (m.outline.size() < 3)
            problems.push_back("mould '" + m.name + "' has an outline of fewer than three points");
        for (size_t i = 0; i < m.regionBorders.size(); ++i) {
            float b = m.regionBorders[i];
            // Writing the range test as a negation also rejects NaN. Borders {0.3, 0.3} fail on
            // the second value, and the break limits the report to one per mould.
            if (!(b > 0 && b < 1) || (i > 0 && b <= m.regionBorders[i - 1])) {
                problems.push_back("mould '" + m.name +
                                   "' has region borders that do not rise strictly inside (0, 1)");
                break;
            }
        }
    }
    for (const TargetArt& t : targets) {
        if (!FindMould(t.mould))
            problems.push_back("ordered lolly '" + t.name + "' names the unknown mould '" + t.mould + "'");
        if (t.flavours.empty()) problems.push_back("ordered lolly '" + t.name + "' has no flavours");
        for (const std::string& f : t.flavours)
            if (!FindFlavour(f))
                problems.push_back("ordered lolly '" + t.name + "' names the unknown flavour '" + f + "'");
    }
    return problems;
}

}  // namespace content
