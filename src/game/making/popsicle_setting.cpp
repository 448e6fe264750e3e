#include "game/making/popsicle_setting.hpp"

#include "engine/core/mesh_renderer.hpp"

namespace game {

void PopsicleSetting::Start() {
    if (auto* mark = targetLine.Get()) mark->SetActive(false);
}

void PopsicleSetting::SetMaterialValue() {
    engine::GameObject* lollyBody = body.Get();
    auto* renderer = lollyBody ? lollyBody->GetComponent<engine::MeshRenderer>() : nullptr;
    engine::Material* material = renderer ? renderer->material() : nullptr;
    if (!material) return;
    material->SetFloat("_TextureScale", TextureScale);
    material->SetFloat("_ZScale", ZScale);
}

}  // namespace game
