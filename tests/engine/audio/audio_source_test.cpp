/*
 * Drives AudioSource through play, pause, delay, loop, one-shot and teardown, and reads the
 * outcome from the recorder backend instead of from sound. A test makes a source, gives it a Tone,
 * steps the clock with RunFrames and then compares the source's state with the recorded events.
 * Time moves only when frames run, so delays and positions can be counted in frames of 1/60 s. The
 * order of events matters as much as their number, which is why many tests compare the whole
 * Kinds() text.
 */
#include <gtest/gtest.h>

#include "audio_test_support.hpp"
#include "engine/core/log.hpp"

using namespace engine;
using namespace audio_test;

namespace {
// Gives the shared fixture a suite name of its own.
class AudioSourceTest : public AudioFixture {};
}  // namespace

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseGoesOnFromThere) {
    auto* src = MakeSource("music");
    src->SetClip(Tone("song", 4.0));
    src->Play();
    // 30 frames of 1/60 s make 0.5 s.
    RunFrames(30);
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_TRUE(src->isPaused());
    // A whole second passes while paused; the position must not take it in, or the 15 frames after
    // UnPause would not end at 0.5 + 0.25 = 0.75.
    RunFrames(60);
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
    src->UnPause();
    RunFrames(15);
    EXPECT_NEAR(src->time(), 0.75f, 1e-3f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(Kinds(), "Play:song Pause:song Resume:song");
}

TEST_F(AudioSourceTest, PlayOnAPausedSourceResumesButOnAPlayingOneRestarts) {
    auto* src = MakeSource("music");
    src->SetClip(Tone("song", 4.0));
    src->SetLoop(true);
    src->Play();
    RunFrames(30);
    src->Pause();
    RunFrames(10);
    src->Play();  // resumes
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
    EXPECT_EQ(Kinds(), "Play:song Pause:song Resume:song");
    src->Play();  // restarts
    EXPECT_NEAR(src->time(), 0.0f, 1e-6f);
    // A restart is recorded as a Stop and a new Play, a resume as a single Resume; this tells the
    // two uses of Play() apart.
    EXPECT_EQ(Kinds(), "Play:song Pause:song Resume:song Stop:song Play:song");
}

TEST_F(AudioSourceTest, PlayDelayedReplacesThePlayingClipAndStartsAfterTheDelay) {
    auto* src = MakeSource("sfx");
    src->SetClip(Tone("first", 3.0));
    src->Play();
    RunFrames(6);
    src->SetClip(Tone("second", 1.0));  // a new clip stops the old one
    src->PlayDelayed(0.5f);
    // The event's time is compared with this one, so both have to come from the unscaled clock.
    double askedAt = Time::unscaledTime();
    // A source that waits out its delay counts as pending and as playing at once.
    EXPECT_TRUE(src->isPending());
    EXPECT_TRUE(src->isPlaying());
    // 0.5 s is 30 frames: after 29 the only Play is still that of "first", and the next frame
    // brings the second.
    RunFrames(29);
    EXPECT_TRUE(EventsOf(AudioEventKind::Play).size() == 1u) << Kinds();
    RunFrames(1);
    auto plays = EventsOf(AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 2u) << Kinds();
    EXPECT_EQ(plays[1].clip, "second");
    EXPECT_NEAR(plays[1].time - askedAt, 0.5, 1e-3);
    EXPECT_EQ(Kinds(), "Play:first Stop:first Play:second");
}

TEST_F(AudioSourceTest, ASecondPlayDelayedReplacesThePendingOne) {
    auto* src = MakeSource("sfx");
    src->SetClip(Tone("blip", 0.2));
    src->PlayDelayed(0.25f);
    RunFrames(6);
    src->PlayDelayed(0.5f);  // the first wait is dropped: nothing sounds at 0.25 s
    // The dropped wait would have ended at frame 15 and the new one ends at frame 6 + 30 = 36.
    // Frame 26 is past the first and short of the second; ten more frames reach it.
    RunFrames(20);
    EXPECT_TRUE(EventsOf(AudioEventKind::Play).empty());
    RunFrames(10);
    EXPECT_EQ(EventsOf(AudioEventKind::Play).size(), 1u);
}

TEST_F(AudioSourceTest, PausingKeepsTheRestOfADelay) {
    auto* src = MakeSource("sfx");
    src->SetClip(Tone("blip", 0.2));
    src->PlayDelayed(0.5f);
    // Uses up 15 of the delay's 30 frames, so 15 are left after the pause: silent after 14,
    // sounding after one more.
    RunFrames(15);
    src->Pause();
    RunFrames(60);
    EXPECT_TRUE(EventsOf(AudioEventKind::Play).empty());
    src->UnPause();
    RunFrames(14);
    EXPECT_TRUE(EventsOf(AudioEventKind::Play).empty());
    RunFrames(1);
    EXPECT_EQ(EventsOf(AudioEventKind::Play).size(), 1u);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainClip) {
    auto* src = MakeSource("sfx");
    src->SetClip(Tone("loop", 2.0));
    src->SetLoop(true);
    src->Play();
    auto pop = Tone("pop", 0.1);
    src->PlayOneShot(pop, 1.0f);
    src->PlayOneShot(Tone("clack", 0.3), 0.5f);
    EXPECT_EQ(src->oneShotCount(), 2);
    EXPECT_TRUE(EventsOf(AudioEventKind::Stop).empty());
    auto shots = EventsOf(AudioEventKind::OneShot);
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_FLOAT_EQ(shots[1].volume, 0.5f);
    RunFrames(7);  // the pop (0.1 s) has ended, the clack has not
    EXPECT_EQ(src->oneShotCount(), 1);
    // 19 frames in all, about 0.317 s, are past the clack's 0.3 s.
    RunFrames(12);
    EXPECT_EQ(src->oneShotCount(), 0);
    EXPECT_TRUE(src->isPlaying());  // the loop goes on
    EXPECT_TRUE(EventsOf(AudioEventKind::Stop).empty()) << "ends are not stops";
}

TEST_F(AudioSourceTest, TheRecorderRecordsVolumeChangesOfEverythingSounding) {
    auto* src = MakeSource("amb");
    src->SetClip(Tone("waves", 2.0));
    src->SetLoop(true);
    src->SetVolume(0.5f);
    src->Play();
    src->PlayOneShot(Tone("pop", 1.0), 0.5f);
    // Drops the events of the set-up, so a failure prints only what follows.
    Audio::ClearRecorded();
    src->SetVolume(0.8f);
    src->SetVolume(0.8f);  // no change, no record
    src->SetMute(true);
    src->SetVolume(2.0f);  // clamped, and muted: silent voices stay silent
    auto changes = EventsOf(AudioEventKind::Volume);
    // Two voices times two real changes: the step to 0.8 and the mute. A one-shot sounds at the
    // source's volume times its own, so the pop goes to 0.8 * 0.5 = 0.4.
    ASSERT_EQ(changes.size(), 4u) << Kinds();
    EXPECT_EQ(changes[0].clip, "waves");
    EXPECT_FLOAT_EQ(changes[0].volume, 0.8f);
    EXPECT_EQ(changes[1].clip, "pop");
    EXPECT_FLOAT_EQ(changes[1].volume, 0.4f);
    EXPECT_FLOAT_EQ(changes[2].volume, 0.0f);
    EXPECT_FLOAT_EQ(changes[3].volume, 0.0f);
    // The source keeps the clamped volume even while muted, though its voices stay at 0.
    EXPECT_FLOAT_EQ(src->volume(), 1.0f);
    EXPECT_EQ(changes[0].source, "amb");
}

TEST_F(AudioSourceTest, AClipThatIsNotLoopedEndsAndALoopWraps) {
    auto* once = MakeSource("once");
    once->SetClip(Tone("short", 0.5));
    once->Play();
    auto* looped = MakeSource("looped");
    looped->SetClip(Tone("short", 0.5));
    looped->SetLoop(true);
    looped->Play();
    // 45 frames are 0.75 s: the 0.5 s clip has ended and its time is back at 0, while the loop
    // stands at 0.75 - 0.5 = 0.25.
    RunFrames(45);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_FLOAT_EQ(once->time(), 0.0f);
    EXPECT_TRUE(looped->isPlaying());
    EXPECT_NEAR(looped->time(), 0.25f, 1e-3f);
}

TEST_F(AudioSourceTest, StopEndsMainClipOneShotsAndPendingPlay) {
    auto* src = MakeSource("sfx");
    src->SetClip(Tone("a", 2.0));
    src->Play();
    src->PlayOneShot(Tone("b", 2.0));
    src->Stop();
    src->SetClip(Tone("c", 1.0));
    src->PlayDelayed(0.1f);
    src->Stop();
    // Runs well past the 0.1 s delay; a pending play that outlived Stop() would show up as
    // "Play:c".
    RunFrames(20);
    EXPECT_FALSE(src->isPlaying());
    // The main clip is stopped before the one-shots.
    EXPECT_EQ(Kinds(), "Play:a OneShot:b Stop:a Stop:b");
    EXPECT_EQ(Audio::recorder()->liveVoices(), 0u);
}

TEST_F(AudioSourceTest, SourcesStopWhenTheirObjectIsDestroyedOrItsSceneUnloaded) {
    SceneManager::Register("AudioA", [](Scene&) {
        auto* s = GameObject::Create("ambience")->AddComponent<AudioSource>();
        s->SetClip(Tone("room", 2.0));
        s->SetLoop(true);
        // Set after AddComponent, yet still in time: the clip is playing once the scene has
        // loaded, with no call to Play().
        s->playOnAwake = true;
    });
    SceneManager::Register("AudioB", [](Scene&) {});
    SceneManager::LoadSceneImmediate("AudioA");
    EXPECT_EQ(Kinds(), "Play:room");
    auto* other = MakeSource("other");
    other->SetClip(Tone("x", 2.0));
    other->Play();
    GameObject::Destroy(other->gameObject());
    // Destroy and LoadScene are each given one frame to take effect before the events are read.
    RunFrames(1);
    EXPECT_EQ(Kinds(), "Play:room Play:x Stop:x");
    SceneManager::LoadScene("AudioB");
    RunFrames(1);
    EXPECT_EQ(Kinds(), "Play:room Play:x Stop:x Stop:room");
    EXPECT_EQ(Audio::recorder()->liveVoices(), 0u);
}

TEST_F(AudioSourceTest, ADisabledSourceRefusesToPlayWithAWarning) {
    auto* src = MakeSource("sfx");
    src->SetClip(Tone("a", 1.0));
    src->SetEnabled(false);
    LogCapture log;
    src->Play();
    src->PlayOneShot(src->clip());
    src->PlayOneShot(nullptr);
    EXPECT_TRUE(Audio::Recorded().empty());
    // Play() and the one-shot with a clip each give this warning; the null one-shot gives the
    // other one instead.
    EXPECT_EQ(log.Count("cannot play"), 2u);
    EXPECT_EQ(log.Count("without a clip"), 1u);
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingPlaysAgainWhenPlayOnAwake) {
    auto* src = MakeSource("amb");
    src->SetClip(Tone("a", 1.0));
    src->SetLoop(true);
    src->playOnAwake = true;
    src->Play();
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->SetEnabled(true);
    EXPECT_TRUE(src->isPlaying());
    // Enabling starts the clip anew, so the last event is a Play and not a Resume.
    EXPECT_EQ(Kinds(), "Play:a Stop:a Play:a");
}

TEST_F(AudioSourceTest, SetTimeMovesASoundingClip) {
    auto* src = MakeSource("music");
    src->SetClip(Tone("song", 4.0));
    src->SetLoop(true);
    src->Play();
    src->SetTime(3.0f);
    EXPECT_NEAR(src->time(), 3.0f, 1e-6f);
    // One second from 3.0 reaches the end of the 4 s clip, where the loop starts over.
    RunFrames(60);
    EXPECT_NEAR(src->time(), 0.0f, 1e-3f) << "the loop wrapped";
    auto plays = EventsOf(AudioEventKind::Play);
    // Moving a sounding clip is recorded as another Play, which carries the new position as its
    // offset.
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NEAR(plays[1].offset, 3.0, 1e-9);
}

TEST_F(AudioSourceTest, ASwitchOfBackendSoundsAgainWhatWasSoundingWhereItStood) {
    auto* src = MakeSource("music");
    src->SetClip(Tone("song", 4.0));
    src->SetLoop(true);
    src->Play();
    RunFrames(30);
    // Installs the backend afresh: the recording starts empty, so the one Play found is the
    // repeat, at the 0.5 s already played.
    Audio::UseRecorder();
    auto plays = EventsOf(AudioEventKind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NEAR(plays[0].offset, 0.5, 1e-3);
    EXPECT_NEAR(src->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, RuntimeResetStopsEverythingAndClearsTheRecording) {
    auto* src = MakeSource("music");
    src->SetClip(Tone("song", 4.0));
    src->Play();
    Runtime::Reset();
    EXPECT_TRUE(Audio::Recorded().empty());
    EXPECT_EQ(Audio::recorder()->liveVoices(), 0u);
    EXPECT_TRUE(Audio::sources().empty());
}

TEST_F(AudioSourceTest, TheRecordingKeepsTheLatestEventsAndStaysBoundedOverALongSession) {
    // The headless host records for as long as it plays: thousands of levels must not grow the
    // recording (nor its storage) without end, and what is kept is the latest, in order.
    auto* src = MakeSource("amb");
    src->SetClip(Tone("waves", 2.0));
    src->SetLoop(true);
    src->Play();
    Audio::ClearRecorded();
    // Runs from 0.001 to 0.997 and then starts over, so neighbouring values differ. That matters
    // because setting an unchanged volume records nothing and would shift the comparison below.
    auto volumeOf = [](size_t i) { return static_cast<float>(i % 997 + 1) / 1000.0f; };
    // Enough to overrun the limit three times, and not a multiple of it.
    const size_t changes = 3 * AudioRecorder::RECORD_LIMIT + 123;
    for (size_t i = 0; i < changes; ++i)
        src->SetVolume(volumeOf(i));

    const std::vector<AudioEvent>& events = Audio::recorder()->events();
    // Capacity is checked as well as size, since storage could grow while the number of events
    // stays small.
    EXPECT_LE(events.capacity(), AudioRecorder::RECORD_LIMIT);
    // Old events may be dropped in bulk, but at least half the limit has to remain.
    ASSERT_GE(events.size(), AudioRecorder::RECORD_LIMIT / 2);
    for (size_t back = 0; back < events.size(); ++back) {
        // Walks from the newest event back, so a gap or a swapped pair shows at its place.
        const AudioEvent& e = events[events.size() - 1 - back];
        ASSERT_EQ(e.kind, AudioEventKind::Volume) << back;
        ASSERT_FLOAT_EQ(e.volume, volumeOf(changes - 1 - back)) << back;
    }
    Audio::ClearRecorded();
    // The loop's volumes stay below 1, so this is a real change and gets recorded.
    src->SetVolume(1.0f);
    ASSERT_EQ(Audio::Recorded().size(), 1u);
    EXPECT_FLOAT_EQ(Audio::Recorded()[0].volume, 1.0f);
}
