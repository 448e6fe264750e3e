// Lolly texture baking: at a successful opening the lolly of the chosen mould is made, and every
// region of its region map takes the colour of the flavour poured into it, in pour order.

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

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

std::shared_ptr<engine::Texture2D> BakeRegionTexture(const engine::Texture2D& regionMap,
                                                     const std::vector<engine::Color>& colors) {
    // One entry per red value, so the pixel loop is a table look-up and a three-byte copy.
    std::array<std::array<uint8_t, 3>, 256> lookUp;
    const int count = static_cast<int>(colors.size());
    for (int v = 0; v < 256; ++v) {
        int region = v / REGION_STEP;
        engine::Color32 c = v < REGION_STEP || region > count ? engine::Color32{255, 255, 255, 255}
                                                              : engine::Color32::From(colors[region - 1]);
        lookUp[v] = {c.r, c.g, c.b};
    }
    auto baked = std::make_shared<engine::Texture2D>(regionMap.width(), regionMap.height(),
                                                     engine::TextureFormat::RGB24);
    baked->name = regionMap.name + " baked";
    baked->filterMode = regionMap.filterMode;
    const uint8_t* in = regionMap.data().data();
    uint8_t* out = baked->data().data();
    const size_t pixels = static_cast<size_t>(regionMap.width()) * regionMap.height();
    const size_t stride = static_cast<size_t>(regionMap.bytesPerPixel());
    for (size_t i = 0; i < pixels; ++i, in += stride, out += 3)
        std::memcpy(out, lookUp[*in].data(), 3);
    baked->Apply();
    return baked;
}

namespace {

std::string WithoutModel(std::string name) {
    const std::string word = "Model";
    for (size_t at = name.find(word); at != std::string::npos; at = name.find(word, at))
        name.erase(at, word.size());
    return name;
}

}  // namespace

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
