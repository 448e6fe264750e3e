/*
 * Runs the game scene's set: it prepares the mould, stick and table cloth for a level, swaps the
 * room for a plain coloured background and back, and switches the drawing of the liquid on the
 * main camera. OnInit draws one colour index, which the cloth and the camera background share for
 * the whole level. The stick and the chocolate coat are instantiated under the lolly's anchor and
 * kept in handles for later steps. Changes of view run as short tweens whose completion callbacks
 * do the hiding or restoring, so their effects come after the call has returned.
 */
#include "game/scene/game_scene.hpp"

#include "engine/core/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/transform.hpp"
#include "engine/fluid/fluid_renderer_component.hpp"
#include "engine/fluid/particle_renderer_component.hpp"
#include "engine/store/save_store.hpp"
#include "engine/tween/tweens.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/mould_controller.hpp"
#include "game/scene/wiring.hpp"

namespace game {

void GameScene::Awake() {
    // The first live scene keeps the instance handle; a second one destroys its own object instead
    // of replacing it.
    if (!instance)
        instance = this;
    else if (instance.Get() != this)
        engine::GameObject::Destroy(gameObject());
}

void GameScene::OnInit() {
    mouldController->OnInit();
    LoadStick();
    // Chosen once here so that the cloth and the later camera background match.
    // RandomCameraBackgroundColor only applies this index and draws no new one.
    rnd = engine::Random::Range(0, static_cast<int>(cameraBackground.size()));
    if (cameraBackground.empty()) return;
    if (auto* renderer = zhuobu->GetComponent<engine::MeshRenderer>())
        if (auto* material = renderer->material()) material->SetColor("_Color", cameraBackground[rnd]);
}

namespace {

/// An instance of `path` under `anchor` whose stored pose is kept as a world pose (it is not
/// relative to the anchor); nullptr (logged by the loader) when the template is missing.
engine::GameObject* InstantiateKeepingWorldPose(const std::string& path, engine::Transform* anchor) {
    auto prefab = engine::Resources::LoadPrefab(path);
    if (!prefab) return nullptr;
    engine::GameObject* made = prefab->Instantiate();
    // The second argument keeps the world pose, which is why the object is first made without a
    // parent: the anchor's own position and turn are not added to the stored pose.
    made->transform()->SetParent(anchor, true);
    return made;
}

}  // namespace

void GameScene::LoadStick() {
    engine::GameObject* made = InstantiateKeepingWorldPose("StickPrefab/stick1", popsiclePos.Get());
    if (!made) return;
    // The stick waits beside its inserted place until the freezing pushes it in.
    made->transform()->SetLocalPosition(made->transform()->localPosition() +
                                        engine::Vector3{G::STICK_X, 0, 0});
    stick = made;
}

// The saved name selects the template, so the mould must be chosen before this is called. If the
// template cannot be loaded, `sauce` keeps its previous value.
void GameScene::LoadSauce() {
    std::string name = engine::SaveStore::GetString(G::GAME_MODEL_NAME, "");
    engine::GameObject* made = InstantiateKeepingWorldPose("SaucePrefab/" + name, popsiclePos.Get());
    if (!made) return;
    // The coat stays invisible until the dip shows it.
    if (auto* renderer = made->GetComponent<engine::MeshRenderer>()) renderer->enabled = false;
    sauce = made;
}

void GameScene::EnterSoildColor() {
    // The cloth has the same palette colour as the background set below, and it is stretched
    // before anything is hidden. The cloth itself is among the objects switched off at the end.
    engine::Tweens::Scale(zhuobu, engine::Vector3{4, 100, 1}, 0.1f).OnComplete([this] {
        for (auto* object : {Environment.Get(), desktop.Get(), zhuobu.Get()})
            object->SetActive(false);
    });
    RandomCameraBackgroundColor();
}

void GameScene::ExitSoildColor() {
    // EnterSoildColor left the cloth inactive, so it must be switched on before it shrinks back to
    // its normal size.
    zhuobu->SetActive(true);
    engine::Tweens::Scale(zhuobu, engine::Vector3::one(), 0.1f).OnComplete([this] {
        Environment->SetActive(true);
        GameManager* manager = GameManager::instance.Get();
        engine::GameObject* lightObject = singleLight.Get();
        if (!manager) return;
        // The light's starting rotation and intensity are held by the GameManager; without one,
        // the room returns but the light stays as it is.
        lightObject->transform()->SetRotation(manager->origMainLightRot);
        if (auto* light = lightObject->GetComponent<engine::Light>())
            light->intensity = manager->origLightIntensity;
    });
}

void GameScene::MainCameraAddParticle(
    const std::vector<engine::Handle<engine::ParticleRendererComponent>>& targetParticleLst) {
    engine::Camera* camera = engine::Camera::main();
    auto* fluid = camera ? camera->GetComponent<engine::FluidRendererComponent>() : nullptr;
    if (!fluid) {
        engine::Log::Error("the main camera has no fluid renderer: poured liquid cannot be drawn");
        return;
    }
    fluid->SetEnabled(true);
    std::vector<engine::ParticleRendererComponent*> renderers;
    renderers.reserve(targetParticleLst.size());
    // The fluid renderer takes plain pointers, so handles whose component has gone are dropped
    // here.
    for (const auto& renderer : targetParticleLst)
        if (auto* live = renderer.Get()) renderers.push_back(live);
    fluid->SetRenderers(renderers);
}

void GameScene::RandomCameraBackgroundColor() {
    // Also covers an empty palette, for which no index is valid.
    if (rnd < 0 || rnd >= static_cast<int>(cameraBackground.size())) return;
    if (auto* camera = engine::Camera::main()) camera->backgroundColor = cameraBackground[rnd];
}

void GameScene::ShowLiquid(bool shown) {
    engine::Camera* camera = engine::Camera::main();
    if (auto* fluid = camera ? camera->GetComponent<engine::FluidRendererComponent>() : nullptr)
        fluid->SetEnabled(shown);
}

engine::Tween GameScene::OpenMouldBase(std::function<void()> callback) {
    ShowLiquid(true);
    // The turn is relative to the lid's current angle: from 0 it ends at -120, and a second call
    // on an open lid would turn it a further -120.
    engine::Tween tween =
        engine::Tweens::LocalRotate(mouldController->lid.Get(), {-120, 0, 0}, mouldUpTime).SetRelative();
    if (callback) tween.OnComplete(std::move(callback));
    return tween;
}

// The stick and the coat are not listed because they are created during the level, while these
// references are used largely without null checks.
void GameScene::CheckReferences() {
    RequireWired(*this, "GameScene",
                 {REQUIRED(Environment), REQUIRED(desktop), REQUIRED(singleLight), REQUIRED(zhuobu),
                  REQUIRED(g1), REQUIRED(g2), REQUIRED(popsiclePos), REQUIRED(mouldController)});
}

}  // namespace game
