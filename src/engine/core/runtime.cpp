#include "engine/core/runtime.hpp"

#include <map>
#include <vector>

#include "engine/core/input.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time.hpp"

namespace engine {

namespace {
struct NamedSystem {
    std::string name;
    Runtime::System fn;
};
std::vector<NamedSystem> gSystems[static_cast<int>(FrameStage::StageCount)];
std::vector<NamedSystem> gResetHooks;

void RunStage(FrameStage stage) {
    // By index, re-reading the list each time, without copying it every frame: a system may add
    // or remove systems while it runs (the callable is held for the duration of its call).
    auto& systems = gSystems[static_cast<int>(stage)];
    for (size_t i = 0; i < systems.size(); ++i) {
        Runtime::System fn = systems[i].fn;
        fn();
    }
}

template <typename Fn>
void ForEachBehaviour(Fn fn) {
    for (Scene* scene : {SceneManager::persistentScene(), SceneManager::activeScene()}) {
        // Index loop over the count at the start: behaviours created now wait for the next frame.
        auto& list = scene->behaviours();
        size_t count = list.size();
        for (size_t i = 0; i < count && i < list.size(); ++i) {
            Behaviour* b = list[i].Get();
            if (b) fn(b);
        }
    }
}
}  // namespace

void Runtime::AddSystem(FrameStage stage, const std::string& name, System system) {
    RemoveSystem(name);
    gSystems[static_cast<int>(stage)].push_back({name, std::move(system)});
}

void Runtime::RemoveSystem(const std::string& name) {
    for (auto& list : gSystems)
        std::erase_if(list, [&](const NamedSystem& s) { return s.name == name; });
}

void Runtime::AddResetHook(const std::string& name, std::function<void()> hook) {
    std::erase_if(gResetHooks, [&](const NamedSystem& s) { return s.name == name; });
    gResetHooks.push_back({name, std::move(hook)});
}

void Runtime::RunStartCalls() {
    auto due = [](Behaviour* b) {
        return !b->started_ && b->awakened_ && b->isActiveAndEnabled() && !b->gameObject()->destroyPending();
    };
    // Repeats until no behaviour is left unstarted: one started here by a Start call gets its Start too.
    for (bool again = true; again;) {
        again = false;
        // References first, so that no Start reads a reference that another's check refuses.
        ForEachBehaviour([&](Behaviour* b) {
            if (due(b)) b->CheckReferences();
        });
        ForEachBehaviour([&](Behaviour* b) {
            if (!due(b)) return;
            b->started_ = true;
            b->Start();
        });
    }
}

void Runtime::RunUpdateCalls() {
    ForEachBehaviour([](Behaviour* b) {
        if (!b->started_ || !b->isActiveAndEnabled()) return;
        b->Update();
    });
}

void Runtime::Frame(float unscaledSeconds) {
    Time::BeginFrame(unscaledSeconds);
    Input::BeginFrame();
    RunStage(FrameStage::Input);
    RunStartCalls();
    RunUpdateCalls();
    RunStage(FrameStage::Update);
    Scheduler::RunDue();
    RoutineRunner::RunTimed();
    RunStage(FrameStage::Tweens);
    RunStage(FrameStage::Fluid);
    RoutineRunner::RunEndOfFrame();
    RunStage(FrameStage::EndOfFrame);
    GameObject::FlushPendingDestroys();
    for (Scene* scene : {SceneManager::persistentScene(), SceneManager::activeScene()})
        std::erase_if(scene->behaviours(), [](const Handle<Behaviour>& h) { return !h; });
    RunStage(FrameStage::Render);
    SceneManager::ProcessPendingLoad();
}

void Runtime::Reset() {
    SceneManager::UnloadAll();
    Scheduler::Clear();
    RoutineRunner::Clear();
    Input::Reset();
    Time::Reset();
    for (auto& h : gResetHooks)
        h.fn();
    quitRequested_ = false;
}

}  // namespace engine
