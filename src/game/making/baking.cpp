// Lolly texture baking: at a successful opening the lolly of the chosen mould is made, and every
// region of its region map takes the colour of the flavour poured into it, in pour order.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/model_controller.hpp"
#include "game/making/popsicle_setting.hpp"
#include "game/scene/game_scene.hpp"

namespace game {

namespace {

using Rgb = std::array<uint8_t, 3>;

std::string WithoutModel(std::string name) {
    const std::string word = "Model";
    for (size_t at = name.find(word); at != std::string::npos; at = name.find(word, at))
        name.erase(at, word.size());
    return name;
}

/// The region of every map pixel (0 outside, 1.. in pour order) from the map's red channel.
std::vector<uint8_t> RegionsOf(const engine::Texture2D& regionMap) {
    const size_t pixels = static_cast<size_t>(regionMap.width()) * regionMap.height();
    const size_t stride = static_cast<size_t>(regionMap.bytesPerPixel());
    std::vector<uint8_t> regions(pixels);
    const uint8_t* in = regionMap.data().data();
    for (size_t i = 0; i < pixels; ++i, in += stride)
        regions[i] = static_cast<uint8_t>(*in < REGION_STEP ? 0 : *in / REGION_STEP);
    return regions;
}

/// Whether two pixels' regions meet at a band edge: both inside, and different (1 or 0, as a byte
/// that vector code can combine).
inline uint8_t BandEdge(uint8_t a, uint8_t b) {
    return (a != b) & (a != 0) & (b != 0);
}

/// Whether a pixel of row `a` meets a band edge with a pixel of row `b` in its column or the two
/// beside it (with b = a: with a pixel beside it). Written without branches, in bytes, so that the
/// compiler makes it vector code: every row pair is checked, and most meet none.
bool RowsMeet(const uint8_t* a, const uint8_t* b, int width) {
    uint8_t meet = BandEdge(a[width - 1], b[width - 1]);
    for (int x = 0; x + 1 < width; ++x)
        meet |= BandEdge(a[x], b[x]) | BandEdge(a[x], b[x + 1]) | BandEdge(a[x + 1], b[x]);
    return meet != 0;
}

/// The mean colour of the region pixels of the 3 x 3 window about column x of `row`.
void WindowMean(const uint8_t* below, const uint8_t* row, const uint8_t* above, int x, int width,
                const std::array<Rgb, 256>& palette, uint8_t* pixel) {
    const int left = x > 0 ? x - 1 : x, right = x + 1 < width ? x + 1 : x;
    int sum[3] = {0, 0, 0}, n = 0;
    for (const uint8_t* r : {below, row, above})
        for (int i = left; i <= right; ++i) {
            if (r[i] == 0) continue;
            for (int c = 0; c < 3; ++c)
                sum[c] += palette[r[i]][c];
            ++n;
        }
    for (int c = 0; c < 3; ++c)
        pixel[c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
}

/// Colours region pixels. A pixel with a pixel of another region among its eight neighbours takes
/// the mean colour of the region pixels of its 3 x 3 window, so that a band edge is a ramp about
/// three texels wide instead of a step; pixels outside every region do not count (the outline
/// stays the band's colour). Everything else is a table look-up: rows are checked for band edges
/// first, and only the few rows beside one look at their windows.
void ColourRegions(const std::vector<uint8_t>& regions, int width, int height,
                   const std::array<Rgb, 256>& palette, uint8_t* out) {
    auto rowAt = [&](int y) { return regions.data() + static_cast<size_t>(y) * width; };
    std::vector<uint8_t> meetsNext(static_cast<size_t>(height), 0);  // rows y and y + 1 meet
    for (int y = 0; y + 1 < height; ++y)
        meetsNext[y] = RowsMeet(rowAt(y), rowAt(y + 1), width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rowAt(y);
        const uint8_t* above = y + 1 < height ? rowAt(y + 1) : row;
        const uint8_t* below = y > 0 ? rowAt(y - 1) : row;
        const bool nearEdge = (y > 0 && meetsNext[y - 1]) || meetsNext[y] || RowsMeet(row, row, width);
        uint8_t* pixel = out + static_cast<size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, pixel += 3) {
            const uint8_t own = row[x];
            if (own == 0) continue;
            uint8_t edge = 0;
            if (nearEdge) {
                const int left = x > 0 ? x - 1 : x, right = x + 1 < width ? x + 1 : x;
                for (int i = left; i <= right; ++i)
                    edge |= BandEdge(own, below[i]) | BandEdge(own, row[i]) | BandEdge(own, above[i]);
            }
            if (edge)
                WindowMean(below, row, above, x, width, palette, pixel);
            else
                std::memcpy(pixel, palette[own].data(), 3);
        }
    }
}

/// Fills the pixels outside every region with the colour of the nearest region pixel of their row
/// (a row without one copies the nearest row that has one), so that bilinear filtering and the
/// smaller mipmap levels never bring the white of the map's corners in at the lolly's outline.
/// A map without any region pixel stays white.
void PadOutside(const std::vector<uint8_t>& regions, int width, int height, uint8_t* out) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::vector<int> filledRows;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = regions.data() + static_cast<size_t>(y) * width;
        uint8_t* pixels = out + y * rowBytes;
        int last = -1;  // the region pixel last seen to the left
        for (int x = 0; x < width; ++x) {
            if (row[x] == 0) continue;
            // Pixels from last + 1 to x - 1 lie outside: split them between their two neighbours.
            const int from = last + 1, middle = last < 0 ? from : (last + x + 1) / 2;
            for (int i = from; i < x; ++i)
                std::memcpy(pixels + i * 3, pixels + (i < middle ? last : x) * 3, 3);
            last = x;
        }
        if (last < 0) continue;
        for (int i = last + 1; i < width; ++i)
            std::memcpy(pixels + i * 3, pixels + last * 3, 3);
        filledRows.push_back(y);
    }
    if (filledRows.empty()) return;
    size_t next = 0;  // the first filled row at or above y
    for (int y = 0; y < height; ++y) {
        while (next < filledRows.size() && filledRows[next] < y)
            ++next;
        if (next < filledRows.size() && filledRows[next] == y) continue;
        int source = next == filledRows.size()                          ? filledRows.back()
                     : next == 0                                        ? filledRows.front()
                     : y - filledRows[next - 1] <= filledRows[next] - y ? filledRows[next - 1]
                                                                        : filledRows[next];
        std::memcpy(out + y * rowBytes, out + source * rowBytes, rowBytes);
    }
}

}  // namespace

std::shared_ptr<engine::Texture2D> BakeRegionTexture(const engine::Texture2D& regionMap,
                                                     const std::vector<engine::Color>& colors) {
    const int width = regionMap.width(), height = regionMap.height();
    std::array<Rgb, 256> palette;
    palette.fill({255, 255, 255});
    const int count = std::min(static_cast<int>(colors.size()), 255);
    for (int region = 1; region <= count; ++region) {
        engine::Color32 c = engine::Color32::From(colors[region - 1]);
        palette[region] = {c.r, c.g, c.b};
    }
    auto baked = std::make_shared<engine::Texture2D>(width, height, engine::TextureFormat::RGB24);
    baked->name = regionMap.name + " baked";
    // Filtered, with mipmaps (the renderer makes them for every bilinear texture): the lolly is
    // shown smaller and larger than the map, and a point-sampled band edge shows its texels.
    baked->filterMode = engine::FilterMode::Bilinear;
    baked->wrapMode = engine::WrapMode::Clamp;
    uint8_t* out = baked->data().data();
    std::fill(baked->data().begin(), baked->data().end(), uint8_t(255));
    const std::vector<uint8_t> regions = RegionsOf(regionMap);
    ColourRegions(regions, width, height, palette, out);
    PadOutside(regions, width, height, out);
    baked->Apply();
    return baked;
}

void GameManager::CreateTexture() {
    std::string name = engine::SaveStore::GetString(G::GAME_MODEL_NAME, "");
    if (name.empty()) engine::Log::Error("模具名字为空!");
    GameScene* scene = GameScene::instance.Get();
    auto prefab = engine::Resources::LoadPrefab("PopsiclePrefab/" + name);
    if (!prefab || !scene || !scene->popsiclePos) return;  // the loader has logged a missing template
    engine::GameObject* made = prefab->Instantiate();
    // The template's stored pose is a world pose, not one relative to the anchor.
    made->transform()->SetParent(scene->popsiclePos.Get(), true);
    auto* setting = made->GetComponent<PopsicleSetting>();
    if (!setting) {
        engine::Log::Error("PopsiclePrefab/" + name + " has no PopsicleSetting");
        engine::GameObject::Destroy(made);
        return;
    }
    engine::GameObject* lollyBody = setting->Body();
    auto* renderer = lollyBody ? lollyBody->GetComponent<engine::MeshRenderer>() : nullptr;
    engine::Material* material = renderer ? renderer->material() : nullptr;
    engine::Color tint = G::ColorFromString(pickedTasteColor);
    if (material && pickedColors.size() > 1) {
        if (auto* model = curModelCtrl.Get(); model && model->needUpsideDown)
            std::reverse(pickedColors.begin(), pickedColors.end());
        int layout = engine::SaveStore::GetInt(G::POPSICLE_PROCEPURAL_INDEX, 0);
        std::string mapPath = "PopsiclePrefab/Textures/" + WithoutModel(name) + std::to_string(layout);
        if (auto regionMap = engine::Resources::Load<engine::Texture2D>(mapPath)) {
            material->SetMainTexture(BakeRegionTexture(*regionMap, pickedColors));
            setting->SetMaterialValue();
        } else {
            // Without its map the lolly still gets a colour: the last flavour's, as a one-pour lolly.
            engine::Log::Error("region map " + mapPath + " is missing: the lolly is tinted instead");
            material->SetColor(tint);
        }
    } else if (material) {
        material->SetColor(tint);
    }
    popsicle = setting;
    made->SetActive(false);
}

}  // namespace game
