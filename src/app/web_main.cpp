// frostmill in a web page: the page's URL query stands in for the command line
// (?seed=5&autoplay=1&skill=perfect&log-level=info), the canvas for the window, IndexedDB for the
// save folder. Boot order as on the desktop: the canvas first, then the seed, the configuration,
// the save store (once IndexedDB's copy has loaded), the engine, the content and the start scene.

#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/page_query.hpp"
#include "app/render_links.hpp"
#include "app/web_haptics.hpp"
#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/audio/audio.hpp"
#include "engine/audio/openal_backend.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid_solver_component.hpp"
#include "engine/gui/gui.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/platform/web_host.hpp"
#include "engine/store/idb_save_sync.hpp"
#include "engine/store/save_store.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/ui/tap_panel.hpp"

namespace {

constexpr const char* SAVE_FOLDER = "/save";
constexpr const char* ASSET_ROOT = "/assets";

struct Page {
    app::Options options;
    std::unique_ptr<engine::WebHost> host;
    engine::OpenAlBackend* audio = nullptr;  // owned by Audio while in use
    // The built-in player queues its input as the headless host does, in touch mode.
    std::unique_ptr<engine::HeadlessHost> playerInput;
    std::unique_ptr<game::AutoPlayer> player;
    int levelsReported = 0;
    std::string lastLine;  // the last result line printed
    std::string status;    // the last status handed to the page
};
Page page;

// clang-format off
EM_JS(char*, page_query, (), {
    return allocateUTF8(window.location.search || "");
});
EM_JS(void, page_show_error, (const char* text), {
    if (Module.frostmillShowError) Module.frostmillShowError(UTF8ToString(text));
});
// clang-format on

}  // namespace

namespace {

void Fail(const std::string& message) {
    std::cerr << "frostmill: " << message << std::endl;
    page_show_error(message.c_str());
}

/// After every frame: the built-in player's results, then the save folder to IndexedDB.
void AfterFrame() {
    if (page.player && page.player->lastResult()) {
        // One line per level, at the moment its end panel shows (the console is the page's stdout).
        std::string line = page.player->lastResult()->ToJson();
        if (line != page.lastLine && page.levelsReported < page.options.autoplay) {
            std::cout << line << std::endl;
            page.lastLine = std::move(line);
            ++page.levelsReported;
        }
    }
    engine::IdbSaveSync::FlushIfChanged();
}

void StartPlayer() {
    if (page.options.autoplay <= 0) return;
    const auto skill = game::ParseAutoSkill(page.options.skill);
    page.playerInput = std::make_unique<engine::HeadlessHost>(true);
    page.player = std::make_unique<game::AutoPlayer>(
        *page.playerInput, skill.value_or(game::AutoSkill::Perfect), engine::Random::seed());
    engine::Runtime::AddSystem(engine::FrameStage::EndOfFrame, "autoplay", [] {
        // After its last level the player hands the game to the person at the page.
        if (page.levelsReported >= page.options.autoplay) {
            page.player->SetPressEndButtons(false);
            return;
        }
        page.player->Act();
    });
}

void Boot(bool saveLoaded) {
    std::string error;
    if (!engine::SaveStore::OpenDefault(SAVE_FOLDER, &error)) {
        Fail(error);
        return;
    }
    if (!saveLoaded) engine::Log::Warn("SaveStore: playing on without saves kept in the browser");
    content::InstallEngine({true, SAVE_FOLDER});
    auto audio = engine::OpenAlBackend::Open(&error);
    if (audio) {
        page.audio = audio.get();
        engine::Audio::UseBackend(std::move(audio));
    } else {
        engine::Log::Warn("audio: " + error + "; sound is off for this page");
    }
    app::InstallWebHaptics();
    content::RegisterContent();
    engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
    StartPlayer();

    page.host->SetAfterFrame(AfterFrame);
    page.host->SetFirstGestureHandler([] {
        if (page.audio) page.audio->ResumeOutput();
    });
    page.host->SetHiddenHandler([] {
        engine::IdbSaveSync::FlushIfChanged();
        if (page.audio) page.audio->SuspendOutput();
    });
    page.host->SetShownHandler([] {
        if (page.audio) page.audio->ResumeOutput();
    });
    page.host->Start();
}

}  // namespace

// Read by the page's script and its test: where play stands, as one line of JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* frostmill_status() {
    // Before the store has opened (IndexedDB still loading) there is nothing saved to show.
    const bool open = engine::SaveStore::IsOpen();
    game::GameManager* gm = game::GameManager::instance.Get();
    engine::GameObject* prompt = engine::Gui::Find("TapPanel/HoldToOpen");
    std::ostringstream s;
    s << "{\"frames\":" << (page.host ? page.host->frames() : 0) << ",\"time\":" << engine::Time::time()
      << ",\"phase\":\"" << (gm ? game::GamePhaseName(gm->gp) : std::string())
      << "\",\"level\":" << (open ? engine::SaveStore::GetInt(game::G::GAME_LEVEL, 1) : 0)
      << ",\"coins\":" << (open ? engine::SaveStore::GetInt(game::G::GAME_COIN, 0) : 0) << ",\"tapToPlay\":"
      << (prompt && prompt->activeInHierarchy() && gm && gm->gp == game::GamePhase::StartOpenMould ? "true"
                                                                                                   : "false")
      << ",\"results\":"
      << (gm && gm->tapPanel && gm->tapPanel->results && gm->tapPanel->results->activeInHierarchy() ? "true"
                                                                                                    : "false")
      << ",\"pouring\":" << (gm && gm->isSqueeze ? "true" : "false")
      << ",\"poured\":" << (gm && gm->os ? gm->os->solver().ParticleCount() : 0)
      << ",\"width\":" << (page.host ? page.host->drawableWidth() : 0)
      << ",\"height\":" << (page.host ? page.host->drawableHeight() : 0)
      << ",\"frameMs\":" << (page.host ? page.host->averageFrameSeconds() * 1000.0 : 0.0)
      << ",\"scale\":" << (page.host ? page.host->resolutionScale() : 1.0f)
      << ",\"stepMs\":" << (page.host ? page.host->stepSeconds() * 1000.0 : 0.0)
      << ",\"savesStored\":" << engine::IdbSaveSync::FlushesDone() << "}";
    page.status = s.str();
    return page.status.c_str();
}

// The centre of a panel widget in the canvas's CSS pixels ("x,y"), or "" when it is not shown.
extern "C" EMSCRIPTEN_KEEPALIVE const char* frostmill_widget_point(const char* path) {
    static std::string out;
    out.clear();
    engine::GameObject* w = engine::Gui::Find(path);
    if (!w || !w->activeInHierarchy() || !page.host) return out.c_str();
    const engine::Vector2 css = page.host->ToCss(engine::Gui::ScreenCenter(w));
    out = std::to_string(css.x) + "," + std::to_string(css.y);
    return out.c_str();
}

int main() {
    char* query = page_query();
    app::ParseResult parsed = app::ParseQuery(query ? query : "");
    std::free(query);
    if (!parsed.error.empty()) {
        Fail(parsed.error);
        return 2;
    }
    page.options = parsed.options;
    engine::LogLevel level = engine::LogLevel::Warn;
    engine::Log::ParseLevel(page.options.logLevel, level);
    engine::Log::SetLevel(level);
    engine::Resources::SetAssetRoot(ASSET_ROOT);

    std::string error;
    page.host = engine::WebHost::Create({}, error);
    if (!page.host) {
        Fail(error);
        return 1;
    }
    app::ConnectCanvas(page.host->renderer());
    app::ConnectFluid(page.host->renderer());
    if (page.options.seed) engine::Random::InitState(*page.options.seed);

    // The configuration is read before anything is saved, so a broken file leaves saves untouched.
    if (!game::G::dc().LoadOrReport(&error)) {
        Fail(error);
        return 1;
    }
    engine::IdbSaveSync::Mount(SAVE_FOLDER, [](bool ok, const std::string&) { Boot(ok); });
    return 0;  // the page lives on: the runtime stays up for the frames
}
