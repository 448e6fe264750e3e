/*
 * Drives game::AudioManager frame by frame and checks what it asks of its audio sources. The
 * fixture resets runtime, audio recorder and save store, and a registered scene builds the manager
 * with its sources and plain test tones; the first frame then runs the manager's start. Results
 * are read from the sources and from the recorder's list of events, which tests clear when only
 * later events count. The sound setting lives in the default save store under G::AUDIO, so it is
 * written there before the manager is expected to obey it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/store/save_store.hpp"
#include "game/audio/audio_manager.hpp"
#include "game/data/g.hpp"

using namespace engine;
using game::AudioEffectGroup;
using game::AudioManager;

namespace {
constexpr float STEP = 1.0f / 60.0f;

// A constant level of 0.1 will do, as the tests look at name, length and position only. Mono makes
// samples equal frames: 0.1 s is 4410.
std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
    std::vector<float> samples(static_cast<size_t>(seconds * 44100), 0.1f);
    return AudioClip::Create(name, 1, 44100, std::move(samples));
}

void RunFrames(int n) {
    for (int i = 0; i < n; ++i)
        Runtime::Frame(STEP);
}

/// The manager's object as a scene would make it: four sources, then the manager, clips named
/// after their fields.
AudioManager* BuildManager(int sources = 4) {
    auto* go = GameObject::Create("AudioManager");
    const bool loops[] = {true, false, true, true};
    for (int i = 0; i < sources; ++i)
        go->AddComponent<AudioSource>()->SetLoop(loops[i % 4]);
    auto* m = go->AddComponent<AudioManager>();
    // Clips are set once the component exists, in time for the manager's start on the first frame.
    // Each tone bears its field's name, so recorded events can be read as fields.
    m->bgm = Tone("bgm", 16);
    m->closeBox = Tone("closeBox", 0.3);
    m->freezing1 = Tone("freezing1", 1);
    m->freezing2 = Tone("freezing2", 1);
    m->freezing3 = Tone("freezing3", 1);
    m->shakeNut = Tone("shakeNut", 0.8);
    m->squeeze1 = Tone("squeeze1", 0.5);
    m->squeeze2 = Tone("squeeze2", 0.5);
    m->squeeze3 = Tone("squeeze3", 0.5);
    m->squeeze4 = Tone("squeeze4", 0.5);
    m->squeeze5 = Tone("squeeze5", 0.5);
    m->steam1 = Tone("steam1", 1.5);
    m->steam2 = Tone("steam2", 2);
    m->zhanjiang = Tone("zhanjiang", 1);
    m->gentleWaveClip = Tone("gentleWaveClip", 24);
    m->amibienceClip = Tone("amibienceClip", 16);
    m->buttonClick = Tone("buttonClick", 0.1);
    m->victory = Tone("victory", 2);
    m->showModel = Tone("showModel", 1);
    return m;
}

std::vector<AudioEvent> Events(AudioEventKind kind) {
    std::vector<AudioEvent> out;
    for (auto& e : Audio::Recorded())
        if (e.kind == kind) out.push_back(e);
    return out;
}

/// The recording as "Kind:clip …", volume changes left out unless asked for.
std::string Trace(bool withVolumes = false) {
    std::string out;
    for (auto& e : Audio::Recorded()) {
        if (e.kind == AudioEventKind::Volume && !withVolumes) continue;
        if (!out.empty()) out += ' ';
        out += std::string(AudioEventKindName(e.kind)) + ":" + e.clip;
    }
    return out;
}

class AudioManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Runtime::Reset();
        Audio::Install();
        Audio::UseRecorder();
        SaveStore::CloseDefault();  // memory-only and empty: a fresh install
        // Both builders make a manager of their own, so loading B while A's manager is kept
        // produces the second copy that has to go.
        SceneManager::Register("AudioSceneA", [](Scene&) { BuildManager(); });
        SceneManager::Register("AudioSceneB", [](Scene&) { BuildManager(); });
    }
    void TearDown() override {
        Runtime::Reset();
        SaveStore::CloseDefault();
    }
    /// Loads the first scene and runs its first frame (the manager's start).
    AudioManager* Boot() {
        // The scene is built inside this call, so the manager exists before any frame; it is the
        // frame after it that starts the loops.
        SceneManager::LoadSceneImmediate("AudioSceneA");
        RunFrames(1);
        return AudioManager::instance.Get();
    }
};
}  // namespace

// The store is empty, so the sound setting is absent, which counts as on.
TEST_F(AudioManagerTest, StartWithSoundOnPlaysTheMusicAndBothLoopsAtTheirVolumes) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->srcLoopSfx->clip(), m->bgm);
    EXPECT_TRUE(m->srcLoopSfx->isPlaying());
    EXPECT_FLOAT_EQ(m->srcLoopSfx->volume(), 0.5f);
    EXPECT_EQ(m->gentleWave->clip(), m->gentleWaveClip);
    EXPECT_TRUE(m->gentleWave->isPlaying());
    EXPECT_FLOAT_EQ(m->gentleWave->volume(), 0.1f);
    EXPECT_EQ(m->amibience->clip(), m->amibienceClip);
    EXPECT_TRUE(m->amibience->isPlaying());
    EXPECT_FLOAT_EQ(m->amibience->volume(), 0.8f);
    EXPECT_FALSE(m->srcSfx->isPlaying());
}

TEST_F(AudioManagerTest, WithSoundOffEffectsAreSilentAndLoopsStartThenPauseAtOnce) {
    // Written before Boot, because the manager's start already goes by it.
    SaveStore::SetInt(game::G::AUDIO, 0);
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    for (AudioSource* loop : {m->srcLoopSfx.Get(), m->gentleWave.Get(), m->amibience.Get()}) {
        EXPECT_FALSE(loop->isPlaying());
        EXPECT_FLOAT_EQ(loop->volume(), 0.0f);
    }
    EXPECT_TRUE(m->gentleWave->isPaused());
    EXPECT_TRUE(m->amibience->isPaused());

    Audio::ClearRecorded();
    m->PlaySfx(m->closeBox, 0, 1);
    m->PlaySfx(m->victory, 0.5f, 1);
    m->PlaySfx(AudioEffectGroup::Squeeze, 0, 1);
    m->ButtonClickAudio();
    // 40 frames pass the 0.5 s delay of the victory request, so a late play would be recorded too.
    RunFrames(40);
    EXPECT_EQ(Trace(), "") << "no effect sounds with sound off";

    // Loop requests still go through with sound off and are paused at once: the ambient loops
    // resume from their pause, the music plays anew. The volume becomes the 0.5 asked for, so from
    // here on it is the pause and not the volume that keeps them quiet.
    m->PlayLoopSfx_gentleWave(m->gentleWaveClip, m->amibienceClip, 0.5f);
    m->PlayLoopSfx(m->bgm, 0.5f);
    EXPECT_EQ(Trace(),
              "Resume:gentleWaveClip Resume:amibienceClip Pause:gentleWaveClip Pause:amibienceClip "
              "Play:bgm Pause:bgm");
    for (AudioSource* loop : {m->srcLoopSfx.Get(), m->gentleWave.Get(), m->amibience.Get()}) {
        EXPECT_TRUE(loop->isPaused());
        EXPECT_FLOAT_EQ(loop->volume(), 0.5f);
    }
}

TEST_F(AudioManagerTest, SwitchingSoundOffAndOnResumesTheAmbientLoopsWhereTheyStood) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    RunFrames(30);
    float wavesAt = m->gentleWave->time();
    EXPECT_GT(wavesAt, 0.4f);
    SaveStore::SetInt(game::G::AUDIO, 0);  // what the settings panel does, then StopAudio(was on)
    // The argument is the state before the switch: true pauses the loops, false plays them again.
    m->StopAudio(true);
    RunFrames(30);
    SaveStore::SetInt(game::G::AUDIO, 1);
    Audio::ClearRecorded();
    m->StopAudio(false);
    // The 30 frames spent paused do not count, since a paused source keeps its position. Both
    // loops began on the same frame, so one time serves for the two.
    EXPECT_NEAR(m->gentleWave->time(), wavesAt, 1e-4f);
    EXPECT_NEAR(m->amibience->time(), wavesAt, 1e-4f);
    EXPECT_TRUE(m->gentleWave->isPlaying());
    EXPECT_FLOAT_EQ(m->gentleWave->volume(), 0.1f);
    EXPECT_FLOAT_EQ(m->amibience->volume(), 0.8f);
    EXPECT_TRUE(m->srcLoopSfx->isPlaying());
    EXPECT_EQ(Trace(), "Resume:bgm Resume:gentleWaveClip Resume:amibienceClip Stop:bgm Play:bgm")
        << "the music is resumed, then started again from its beginning";
}

TEST_F(AudioManagerTest, StopAudioSetsTheLoopVolumesAndPausesOrPlays) {
    struct Case {
        bool enabled;
        float music, waves, ambience;
        bool playing;
    };
    // The order matters: the first case silences and pauses the running loops, and the second has
    // to bring them back from there.
    const Case cases[] = {{true, 0.0f, 0.0f, 0.0f, false}, {false, 0.5f, 0.1f, 0.8f, true}};
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    for (const Case& c : cases) {
        m->StopAudio(c.enabled);
        EXPECT_FLOAT_EQ(m->srcLoopSfx->volume(), c.music) << c.enabled;
        EXPECT_FLOAT_EQ(m->gentleWave->volume(), c.waves) << c.enabled;
        EXPECT_FLOAT_EQ(m->amibience->volume(), c.ambience) << c.enabled;
        for (AudioSource* loop : {m->srcLoopSfx.Get(), m->gentleWave.Get(), m->amibience.Get()})
            EXPECT_EQ(loop->isPlaying(), c.playing) << c.enabled;
    }
    EXPECT_EQ(m->srcLoopSfx->clip(), m->bgm);
}

TEST_F(AudioManagerTest, EveryClipOfAGroupComesUpAboutEquallyOften) {
    struct Case {
        AudioEffectGroup group;
        std::vector<std::string> clips;
    };
    const Case cases[] = {
        {AudioEffectGroup::Freezing, {"freezing1", "freezing2", "freezing3"}},
        {AudioEffectGroup::Squeeze, {"squeeze1", "squeeze2", "squeeze3", "squeeze4", "squeeze5"}},
        {AudioEffectGroup::Steam, {"steam1", "steam2"}},
    };
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    // 3000 draws give an expected 1000, 600 and 1500 per clip for groups of 3, 5 and 2, give or
    // take 12 percent, which is 72 for Squeeze. Fixed seeds make the draws repeatable.
    constexpr int DRAWS = 3000;
    for (uint64_t seed : {1u, 42u}) {
        for (const Case& c : cases) {
            Random::InitState(seed);
            Audio::ClearRecorded();
            for (int i = 0; i < DRAWS; ++i)
                m->PlaySfx(c.group, 0, 1);
            std::map<std::string, int> counts;
            for (auto& e : Events(AudioEventKind::OneShot))
                ++counts[e.clip];
            // The number of different clips is checked first, so that one from outside the group
            // is caught; the lookup by name below would add a missing name as 0.
            ASSERT_EQ(counts.size(), c.clips.size()) << "seed " << seed;
            double expected = static_cast<double>(DRAWS) / c.clips.size();
            for (const auto& name : c.clips)
                EXPECT_NEAR(counts[name], expected, 0.12 * expected) << name << " seed " << seed;
            m->srcSfx->Stop();
        }
    }
}

TEST_F(AudioManagerTest, AGroupWithoutClipsLogsTheErrorAndPlaysNothing) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    Audio::ClearRecorded();
    LogCapture log;
    // The cast gives a group without clips. The expected message says that the current type has no
    // audio files and asks to check.
    m->PlaySfx(static_cast<AudioEffectGroup>(3), 0, 1);
    EXPECT_TRUE(log.Contains("当前类型没有音频文件，请检查", LogLevel::Error));
    EXPECT_TRUE(Audio::Recorded().empty());
}

// Effects without a delay go out as one-shots, which overlap on the one source instead of
// replacing each other.
TEST_F(AudioManagerTest, TwoEffectsInOneFrameBothSound) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    Audio::ClearRecorded();
    m->PlaySfx(m->closeBox, 0, 1);
    m->PlaySfx(m->buttonClick, 0, 1);
    EXPECT_EQ(Trace(), "OneShot:closeBox OneShot:buttonClick");
    EXPECT_EQ(m->srcSfx->oneShotCount(), 2);
}

// A delayed request uses the source's own clip and volume, both set at once, and ends in Play
// instead of a one-shot. 0.5 s is 30 frames: nothing is recorded through the 29th, and the 30th
// plays.
TEST_F(AudioManagerTest, ADelayedEffectTakesTheSourceAndPlaysAfterTheDelay) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    Audio::ClearRecorded();
    double askedAt = Time::unscaledTime();
    m->PlaySfx(m->victory, 0.5f, 0.7f);
    EXPECT_EQ(m->srcSfx->clip(), m->victory);
    EXPECT_FLOAT_EQ(m->srcSfx->volume(), 0.7f);
    RunFrames(29);
    EXPECT_TRUE(Events(AudioEventKind::Play).empty());
    RunFrames(1);
    auto plays = Events(AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "victory");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.7f);
    EXPECT_NEAR(plays[0].time - askedAt, 0.5, 1e-3);
}

TEST_F(AudioManagerTest, PauseLoopSfxPausesOnlyTheMusic) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    m->PauseLoopSfx();
    EXPECT_TRUE(m->srcLoopSfx->isPaused());
    EXPECT_TRUE(m->gentleWave->isPlaying());
    EXPECT_TRUE(m->amibience->isPlaying());
}

TEST_F(AudioManagerTest, IsKeptAcrossASceneLoadAndTheNewSceneCopyGoes) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    RunFrames(60);
    float musicAt = m->srcLoopSfx->time();
    // Cleared so that an empty trace shows the music running on through the load; its position
    // must then have advanced by just the 3 frames below.
    Audio::ClearRecorded();
    SceneManager::LoadScene("AudioSceneB");
    RunFrames(1);  // the load happens at the end of this frame; the copy wakes and leaves
    RunFrames(2);
    EXPECT_EQ(AudioManager::instance.Get(), m);
    EXPECT_EQ(SceneManager::activeScene()->name(), "AudioSceneB");
    EXPECT_EQ(SceneManager::activeScene()->FindRoot("AudioManager"), nullptr) << "the copy destroyed itself";
    EXPECT_EQ(m->gameObject()->scene(), SceneManager::persistentScene());
    EXPECT_EQ(Trace(), "") << "nothing stopped or restarted";
    EXPECT_NEAR(m->srcLoopSfx->time(), musicAt + 3 * STEP, 1e-3f);
    // Each level's start restarts the ambient loops on the kept manager.
    m->PlayLoopSfx_gentleWave(m->gentleWaveClip, m->amibienceClip, 0.5f);
    EXPECT_FLOAT_EQ(m->gentleWave->volume(), 0.5f);
    EXPECT_TRUE(m->gentleWave->isPlaying());
}

TEST_F(AudioManagerTest, PlaySfxByNameReturnsTheClipOfTheLastSourceOnAnObjectOfThatName) {
    AudioManager* m = Boot();
    ASSERT_NE(m, nullptr);
    Audio::ClearRecorded();
    // Returns a clip without playing it: the last of the object's four sources holds the ambience.
    // A name that no object has gives null.
    EXPECT_EQ(m->PlaySfxByName("AudioManager", 1), m->amibienceClip);
    EXPECT_EQ(m->PlaySfxByName("nothing", 1), nullptr);
    EXPECT_TRUE(Audio::Recorded().empty());
}

// No frame has run yet, so neither has the start, and the request itself must find the sources.
// The start then comes with the first frame and takes the volume from 0.5 to its own 0.1.
TEST_F(AudioManagerTest, RequestsBeforeItsStartFindTheSourcesThemselves) {
    SceneManager::LoadSceneImmediate("AudioSceneA");
    AudioManager* m = AudioManager::instance.Get();
    ASSERT_NE(m, nullptr);
    m->PlayLoopSfx_gentleWave(m->gentleWaveClip, m->amibienceClip, 0.5f);  // e.g. from an earlier start
    EXPECT_TRUE(m->gentleWave->isPlaying());
    RunFrames(1);
    EXPECT_FLOAT_EQ(m->gentleWave->volume(), 0.1f);
}

TEST_F(AudioManagerTest, AnObjectWithTooFewSourcesReportsItAndStaysSilent) {
    SceneManager::Register("AudioSceneShort", [](Scene&) { BuildManager(2); });
    // The capture has to exist before the load to see the message. It is logged once for the load
    // and the three requests together, and none of them reaches a source.
    LogCapture log;
    SceneManager::LoadSceneImmediate("AudioSceneShort");
    RunFrames(1);
    AudioManager* m = AudioManager::instance.Get();
    ASSERT_NE(m, nullptr);
    m->PlaySfx(m->closeBox, 0, 1);
    m->StopAudio(false);
    m->PauseLoopSfx();
    EXPECT_EQ(log.Count("needs 4 audio sources"), 1u);
    EXPECT_TRUE(Audio::Recorded().empty());
}
