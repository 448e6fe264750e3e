/*
 * Both fixtures redirect state the whole process shares: the runtime, the default save store and
 * the asset root. Each tear-down closes the store and restores the default root for the next test.
 */
#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/store/save_store.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "support/game_boot.hpp"
#include "support/game_test.hpp"

namespace testsupport {

void GameTest::SetUp() {
    engine::Runtime::Reset();
    ASSERT_TRUE(engine::SaveStore::OpenDefault(saves.path()));
    engine::Resources::SetAssetRoot(assets.path());
}

void GameTest::TearDown() {
    engine::Runtime::Reset();
    engine::SaveStore::CloseDefault();
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
}

void GameBoot::SetUp() {
    engine::Runtime::Reset();
    // Destroys any earlier TempDir, and its directory with it, before making the new one.
    saves_.emplace("game");
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    engine::Random::InitState(seed);
    std::string error;
    // A failed ASSERT returns from SetUp here, yet TearDown still runs.
    ASSERT_TRUE(game::G::dc().LoadOrReport(&error)) << error;
    ASSERT_TRUE(engine::SaveStore::OpenDefault(saveDir(), &error)) << error;
    if (engineSystems) content::InstallEngine({true, saveDir()});
    content::RegisterContent();
}

void GameBoot::TearDown() {
    engine::Runtime::Reset();
    if (engineSystems) content::ShutdownEngine();
    engine::SaveStore::CloseDefault();
    engine::Resources::SetAssetRoot(engine::Resources::DefaultAssetRoot());
    // Goes last, since the store and the engine were given this directory.
    saves_.reset();
}

const std::filesystem::path& GameBoot::saveDir() const {
    // Static, so the returned reference stays valid when no set-up is current.
    static const std::filesystem::path none;
    return saves_ ? saves_->path() : none;
}

}  // namespace testsupport
