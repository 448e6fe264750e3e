/*
 * Drives the lolly's frost and writes its shader values. Start sets full frost and the countdown,
 * which Update runs down frame by frame through SetFrost. Without a body, renderer or material the
 * writes are skipped.
 */
#include "game/making/popsicle_setting.hpp"

#include <algorithm>

#include "engine/core/mesh_renderer.hpp"
#include "engine/core/time.hpp"

namespace game {

void PopsicleSetting::Start() {
    if (auto* mark = targetLine.Get()) mark->SetActive(false);
    // It first shows as the mould opens, with a thin frost from the freezer.
    frostLeft_ = FROST_SECONDS;
    SetFrost(1);
}

void PopsicleSetting::Update() {
    if (frostLeft_ <= 0) return;
    // Clamping at 0 makes the last step write a frost of exactly 0 before the early return ends
    // the updates.
    frostLeft_ = std::max(0.0f, frostLeft_ - engine::Time::deltaTime());
    // It holds at first, then clears away.
    float t = frostLeft_ / FROST_SECONDS;
    // Falls slowly at first: with half the time left, t = 0.5 still gives 0.75.
    SetFrost(t * (2 - t));
}

void PopsicleSetting::SetFrost(float amount) {
    engine::GameObject* lollyBody = body.Get();
    auto* renderer = lollyBody ? lollyBody->GetComponent<engine::MeshRenderer>() : nullptr;
    if (engine::Material* material = renderer ? renderer->material() : nullptr)
        material->SetFloat("_Frost", amount);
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
