// The lolly's colours hold from the mould to the hand-over: for every flavour, the mean colour of
// the lolly's own pixels, as the window draws them in the mould (opened), over the chocolate and
// in the customer's hand, stays within a CIEDE2000 difference of 10 of the flavour's configured
// colour. The level is played by the built-in player through the real input path, at a fixed
// step and seed, in a 540 x 960 window (under xvfb-run; the test skips itself without a display).
//
// The lolly's pixels: the frame is drawn three times at the same moment, as it is, then with the
// lolly's body flat white and flat black; where those two differ by most of the range, the body
// itself is seen (not hidden by the coat, the panel or thick steam).
//
// FROSTMILL_COLOUR_SHOTS=<dir> also writes each measured picture there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/level_step.hpp"
#include "app/window_draw.hpp"
#include "content/content.hpp"
#include "content/engine_setup.hpp"
#include "engine/core/mesh_renderer.hpp"
#include "engine/core/random.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/platform/headless_host.hpp"
#include "engine/platform/sdl_host.hpp"
#include "engine/render/png_writer.hpp"
#include "engine/store/save_store.hpp"
#include "game/autoplay/auto_player.hpp"
#include "game/data/data_center.hpp"
#include "game/data/g.hpp"
#include "game/flow/game_manager.hpp"
#include "game/making/popsicle_setting.hpp"
#include "render/colour_difference.hpp"

namespace {

using app::LevelStep;

/// A one-pour level with a chocolate dip, late enough for every flavour to be on the buttons; its
/// order is set to the flavour measured, its toppings left out (pieces on the lolly are not its
/// colour).
constexpr int LEVEL = 24;
constexpr uint64_t SEED = 5;
constexpr float STEP = engine::SdlHost::SCREENSHOT_STEP;
constexpr double LIMIT = 10;
/// Pixels where the flat white and flat black bodies differ by less than this (0..255) are not
/// the lolly's own.
constexpr int MASK_CONTRAST = 150;
/// Fewer lolly pixels than this and the moment shows too little of it to judge.
constexpr size_t MIN_PIXELS = 400;

struct Moment {
    const char* name;
    LevelStep step;
    float after;  // seconds into the step
};
/// Out of the mould with its frost gone; hanging over the chocolate before it goes in; in the
/// customer's hand.
const Moment MOMENTS[] = {
    {"mould", LevelStep::Opening, 1.6f},
    {"dip", LevelStep::Dip, 0.5f},
    {"served", LevelStep::Serve, 6.0f},
};

struct Measured {
    bool ok = false;
    std::string why;
    size_t pixels = 0;
    double r = 0, g = 0, b = 0;  // 0..1, sRGB
};

class Game {
  public:
    std::unique_ptr<engine::SdlHost> host;
    engine::HeadlessHost input{false};
    std::unique_ptr<game::AutoPlayer> player;
    std::filesystem::path saveDir, assets;
    std::string error;

    bool Open() {
        engine::SdlHostOptions o;
        o.vsync = false;
        o.resizable = false;
        host = engine::SdlHost::Create(o, error);
        if (!host) return false;
        host->renderer().UseFullQuality();
        app::ConnectWindowDraw(*host);
        std::random_device rd;
        saveDir = std::filesystem::temp_directory_path() / ("frostmill-colour-" + std::to_string(rd()));
        std::filesystem::create_directories(saveDir);
        // A copy of the shipped assets, whose level is rewritten for each flavour.
        assets = saveDir / "assets";
        std::filesystem::copy(engine::Resources::DefaultAssetRoot(), assets,
                              std::filesystem::copy_options::recursive);
        engine::Resources::SetAssetRoot(assets.string());
        if (!game::G::dc().LoadOrReport(&error) || !engine::SaveStore::OpenDefault(saveDir, &error))
            return false;
        content::InstallEngine({false, saveDir});
        content::RegisterContent();
        engine::Runtime::AddSystem(engine::FrameStage::EndOfFrame, "autoplay", [this] {
            if (player) player->Act();
        });
        host->renderer().Uninstall();  // frames are drawn only when measured
        return true;
    }

    void Close() {
        player.reset();
        engine::Runtime::RemoveSystem("autoplay");
        engine::Runtime::Reset();
        host.reset();
        content::ShutdownEngine();
        engine::SaveStore::CloseDefault();
        std::error_code ec;
        if (!saveDir.empty()) std::filesystem::remove_all(saveDir, ec);
    }

    /// The level from its start, ordering `flavour` only (the game reads its configuration again
    /// as the level starts).
    void Start(int flavour) {
        const std::filesystem::path file = assets / "data" / "game_data.json";
        std::ifstream in(file);
        std::ostringstream out;
        const std::string levelLine = "{\"id\": " + std::to_string(LEVEL) + ",";
        auto set = [](std::string& line, const std::string& key, const std::string& value) {
            const size_t at = line.find("\"" + key + "\": ");
            if (at == std::string::npos) return;
            const size_t from = at + key.size() + 4, to = line.find(',', from);
            line.replace(from, to - from, value);
        };
        for (std::string line; std::getline(in, line);) {
            if (line.find(levelLine) != std::string::npos) {
                set(line, "regionCount", "1");
                set(line, "tasteOrder", "\"" + std::to_string(flavour) + "\"");
                set(line, "sauceType", "1");
                set(line, "materialType", "0");
            }
            out << line << "\n";
        }
        in.close();
        std::ofstream(file) << out.str();
        engine::SaveStore::SetInt(game::G::GAME_LEVEL, LEVEL);
        engine::SaveStore::SetInt(game::G::GAME_RESET, 0);
        engine::Random::InitState(SEED);
        player = std::make_unique<game::AutoPlayer>(input, game::AutoSkill::Perfect, SEED);
        engine::SceneManager::LoadSceneImmediate(content::START_SCENE);
    }

    /// Plays on until `after` seconds into `step`; false if the level never gets there.
    bool PlayTo(LevelStep step, float after) {
        float played = 0, inStep = 0;
        while (played < 240) {
            if (app::CurrentLevelStep() == step) {
                if (inStep >= after) return true;
                inStep += STEP;
            } else if (inStep > 0) {
                return false;  // the step ended before the moment
            }
            host->PumpEvents();
            engine::Runtime::Frame(STEP);
            played += STEP;
        }
        return false;
    }

    std::vector<uint8_t> Draw() {
        host->renderer().RenderFrame();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        host->renderer().ReadScreen(rgba, w, h);
        width = w, height = h;
        return rgba;
    }

    Measured MeasureLolly(const std::string& shotPath) {
        Measured m;
        game::GameManager* gm = game::GameManager::instance.Get();
        game::PopsicleSetting* lolly = gm ? gm->popsicle.Get() : nullptr;
        engine::GameObject* body = lolly ? lolly->Body() : nullptr;
        auto* renderer = body ? body->GetComponent<engine::MeshRenderer>() : nullptr;
        if (!renderer || renderer->sharedMaterials.empty()) {
            m.why = "no lolly body";
            return m;
        }
        const std::vector<uint8_t> seen = Draw();
        std::string ignored;
        if (!shotPath.empty() && !engine::WritePng(shotPath, width, height, seen, ignored))
            std::fprintf(stderr, "%s: %s\n", shotPath.c_str(), ignored.c_str());
        const auto own = renderer->sharedMaterials[0];
        auto flat = std::make_shared<engine::Material>("flat");
        flat->shader = "Unlit";
        renderer->sharedMaterials[0] = flat;
        flat->SetColor(engine::Color::white());
        const std::vector<uint8_t> white = Draw();
        flat->SetColor(engine::Color::black());
        const std::vector<uint8_t> black = Draw();
        renderer->sharedMaterials[0] = own;
        double sum[3] = {};
        for (size_t i = 0; i + 3 < seen.size(); i += 4) {
            bool body = true;
            for (int c = 0; c < 3; ++c)
                body = body && white[i + c] - black[i + c] >= MASK_CONTRAST;
            if (!body) continue;
            ++m.pixels;
            for (int c = 0; c < 3; ++c)
                sum[c] += seen[i + c];
        }
        if (m.pixels < MIN_PIXELS) {
            m.why = "only " + std::to_string(m.pixels) + " lolly pixels";
            return m;
        }
        m.r = sum[0] / static_cast<double>(m.pixels) / 255.0;
        m.g = sum[1] / static_cast<double>(m.pixels) / 255.0;
        m.b = sum[2] / static_cast<double>(m.pixels) / 255.0;
        m.ok = true;
        return m;
    }

    int width = 0, height = 0;
};

Game& TheGame() {
    static Game game;
    return game;
}

class LollyColourTest : public ::testing::Test {
  protected:
    static void TearDownTestSuite() { TheGame().Close(); }
    void SetUp() override {
        Game& g = TheGame();
        if (g.host) return;
        if (!g.Open()) {
            if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << g.error;
            FAIL() << g.error;
        }
    }
};

std::string Rgb(double r, double g, double b) {
    std::ostringstream s;
    s << "(" << static_cast<int>(r * 255 + 0.5) << "," << static_cast<int>(g * 255 + 0.5) << ","
      << static_cast<int>(b * 255 + 0.5) << ")";
    return s.str();
}

TEST_F(LollyColourTest, EveryFlavourKeepsItsColourInTheMouldOverTheChocolateAndServed) {
    Game& g = TheGame();
    const char* shots = std::getenv("FROSTMILL_COLOUR_SHOTS");
    // The game loads its configuration again at each level: keep what is needed here.
    struct Flavour {
        int id;
        std::string name;
        engine::Color colour;
    };
    std::vector<Flavour> flavours;
    for (const auto& p : game::G::dc().gd->popsicles)
        flavours.push_back({p->id, p->popsicleTasteName, p->GetColor()});
    for (const Flavour& flavour : flavours) {
        const engine::Color configured = flavour.colour;
        const colourtest::Lab wanted = colourtest::LabFromSrgb(configured.r, configured.g, configured.b);
        g.Start(flavour.id);
        for (const Moment& moment : MOMENTS) {
            const std::string where = flavour.name + " " + moment.name;
            if (!g.PlayTo(moment.step, moment.after)) {
                ADD_FAILURE() << where << ": the level never got there (at step "
                              << app::LevelStepName(app::CurrentLevelStep()) << ")";
                if (shots) {
                    std::string ignored;
                    engine::WritePng(std::string(shots) + "/" + flavour.name + "-lost.png", g.width, g.height,
                                     g.Draw(), ignored);
                }
                break;
            }
            const std::string shot =
                shots ? std::string(shots) + "/" + flavour.name + "-" + moment.name + ".png" : "";
            Measured m = g.MeasureLolly(shot);
            if (!m.ok) {
                ADD_FAILURE() << where << ": " << m.why;
                continue;
            }
            const double dE = colourtest::DeltaE2000(wanted, colourtest::LabFromSrgb(m.r, m.g, m.b));
            std::printf("%-18s configured %-14s seen %-14s dE2000 %5.1f (%zu pixels)\n", where.c_str(),
                        Rgb(configured.r, configured.g, configured.b).c_str(), Rgb(m.r, m.g, m.b).c_str(), dE,
                        m.pixels);
            EXPECT_LE(dE, LIMIT) << where << ": configured " << Rgb(configured.r, configured.g, configured.b)
                                 << ", seen " << Rgb(m.r, m.g, m.b);
        }
    }
}

}  // namespace
