// The puzzle's chord music and stingers, in the real "Main" scene heard on
// the loopback device, and the chord player's stage, fade and pick rules.
#include "blackboard/GameEvent.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/World.h"
#include "sound/SO_UiSounds.h"
#include "sound/Sound_MainMusicPlayer.h"
#include "tests/sound/SoundScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using sound_tests::SoundScene;
using testing_support::kFrame;
using Vorn::Sound::Sound_MainMusicPlayer;

// The clock times at which a source started a new voice, over `seconds`.
std::vector<double> Starts(SoundScene& s, eng::AudioSource& source, double seconds) {
    // A start is a change of voice id seen while the source plays. Its time is read after the
    // frame that made it, so it can be up to one frame late.
    std::vector<double> starts;
    eng::AudioVoiceId last = source.Voice().id;
    for (double end = s.Now() + seconds; s.Now() < end;) {
        s.t.Frame();
        if (source.Voice().id != last && source.IsPlaying()) starts.push_back(s.Now());
        last = source.Voice().id;
    }
    return starts;
}

TEST(PuzzleMusic, TheFirstChordComesAfterTheStartDelayThenOneEveryInterval) {
    SoundScene s;
    const double started = s.Play();
    auto* player = s.t.world.FindObjectOfType<Sound_MainMusicPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->_sourceA);
    const float interval = player->_sounds->MainMusicChordTimeInterval;
    ASSERT_GT(interval, 1.0f);
    // Two and a half intervals past the delay take in the chords at 0, 1 and 2 intervals and stop
    // half an interval short of a fourth, so a small drift can't change the count.
    const std::vector<double> chords = Starts(s, *player->_sourceA, player->_musicStartDelay + 2.5 * interval);
    ASSERT_EQ(chords.size(), 3u);
    for (std::size_t i = 0; i < chords.size(); ++i)
        EXPECT_NEAR(chords[i] - started, player->_musicStartDelay + double(i) * interval, 1.5 * kFrame) << i;

    // The chord is heard: the music group is louder once it plays than in
    // the quiet before it, once the vertices' bubbles are over.
    const double before = s.heard.Rms(SoundScene::At(started + player->_musicStartDelay - 0.6),
                                      SoundScene::At(started + player->_musicStartDelay - 0.1));
    // Both windows are cut from the recording after the scene has run past them. This one skips
    // the first 0.2 s of the chord.
    const double during = s.heard.Rms(SoundScene::At(chords[0] + 0.2), SoundScene::At(chords[0] + 1.2));
    // The added 0.01 keeps the check meaningful when the quiet is total: with a level of 0 before,
    // four times it would be 0 as well.
    EXPECT_GT(during, 4 * before + 0.01);
    std::set<eng::AudioClip*> stageOne(player->StageOneClips.begin(), player->StageOneClips.end());
    EXPECT_TRUE(stageOne.contains(player->_sourceA->clip)) << "stage 0 plays the first list";
}

TEST(PuzzleMusic, ATutorialRunHasNoChordsButItsStartStinger) {
    SoundScene s;
    s.Play(/*isTutorial=*/true);
    s.t.Frame();
    EXPECT_EQ(s.t.world.FindObjectOfType<Sound_MainMusicPlayer>(), nullptr);
    std::set<eng::AudioClip*> chords;
    for (int stage = 1; stage <= 3; ++stage)
        for (int i = 1; i <= 3; ++i)
            chords.insert(s.Clip("clip_music_stage" + std::to_string(stage) + "_" + std::to_string(i)));
    bool stinger = false;
    for (int frame = 0; frame < 20 * 90; ++frame) {
        for (auto* source : s.t.world.FindObjectsOfType<eng::AudioSource>()) {
            if (!source->IsPlaying()) continue;
            EXPECT_FALSE(chords.contains(source->clip)) << "a chord at " << s.Now() << " s";
            stinger |= source->clip == s.Clip("clip_start_scene");
        }
        // One wrong chord would fail again in each frame it sounds, so the first failure ends the
        // loop.
        if (HasFailure()) break;
        s.t.Frame();
    }
    EXPECT_TRUE(stinger);
}

TEST(PuzzleMusic, TheStingersMarkTheStartTheHalfWayPointAndTheCompletion) {
    SoundScene s;
    s.Play();
    auto* sounds = scenes::Find(s.assets, scenes::asset::UiSounds);
    ASSERT_NE(sounds, nullptr);
    // Found by its clip and then kept: the later marks must play on this same source, replacing
    // its clip.
    eng::AudioSource* stinger = nullptr;
    for (auto* source : s.t.world.FindObjectsOfType<eng::AudioSource>())
        if (source->IsPlaying() && source->clip == sounds->StartScene.Clip) stinger = source;
    ASSERT_NE(stinger, nullptr) << "the start stinger plays as the scene starts";
    const std::pair<const scenes::SceneAssetOf<GameEvent>&, eng::AudioClip*> marks[] = {
        {scenes::asset::MidPointCompletion, sounds->MidPointMusic.Clip},
        {scenes::asset::CompletePuzzle, sounds->CompletionMusic.Clip},
    };
    for (const auto& [event, clip] : marks) {
        s.t.Seconds(1);
        // No frame runs between raising the event and the checks, so the clip has to be switched
        // and started within Raise.
        scenes::Find(s.assets, event)->Raise();
        EXPECT_TRUE(stinger->IsPlaying());
        EXPECT_EQ(stinger->clip, clip) << event.name;
        EXPECT_EQ(stinger->spatialBlend, 0.0f) << event.name;
    }
}

// The chord player alone on a test scene, with clips of its own.
struct LonePlayer {
    // Declared before the world and so destroyed after it: the clips and the sound table outlive
    // the sources and the player that point to them.
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    Vorn::Sound::SO_UiSounds& sounds = assets.Create<Vorn::Sound::SO_UiSounds>("sounds");
    Sound_MainMusicPlayer* player = nullptr;

    int clips = 0;

    eng::AudioClip* NewClip() {
        auto& c = assets.Create<eng::AudioClip>("clip" + std::to_string(++clips));
        // 48000 samples at 48000 a second make one second, half the interval of 2 s set below, so
        // a chord ends before the next begins.
        c.SetSamples(std::vector<float>(48000, 0.1f), 48000);
        return &c;
    }
    explicit LonePlayer(int clipsPerList = 3) {
        // With a delay of 1 s and an interval of 2 s, chords fall near 1, 3, 5 s and so on; the
        // waits in the tests below count on it.
        sounds.MainMusicChordTimeInterval = 2;
        eng::Scene& scene = t.NewScene();
        player = &scene.CreateObject("music").Add<Sound_MainMusicPlayer>([&](Sound_MainMusicPlayer& p) {
            p._sounds = &sounds;
            p._musicStartDelay = 1;
            for (auto* list : {&p.StageOneClips, &p.StageTwoClips, &p.StageThreeClips})
                for (int i = 0; i < clipsPerList; ++i) list->push_back(NewClip());
        });
        t.Frame();
    }
};

TEST(PuzzleMusic, TheStageFollowsTheCurveAndOnlyRises) {
    LonePlayer l;
    Sound_MainMusicPlayer& p = *l.player;
    struct Case {
        float completed;
        int stage;
    };
    // Identity curve; each case starts from the stage the one before left.
    const Case cases[] = {{0.0f, 0},  {0.25f, 0}, {0.26f, 1}, {0.5f, 1}, {0.51f, 2},
                          {0.76f, 3}, {1.0f, 3},  {0.1f, 3},  {1.5f, 3}};
    // A value on a quarter still belongs to the stage below: 0.25 gives 0 and 0.26 gives 1. After
    // 0.76 has led to stage 3, 0.1 leaves it there, and so does 1.5, past the end of the curve.
    // The order of the cases matters for this.
    for (const Case& c : cases) {
        const int stage = p.GetStageBasedOnCurve(c.completed);
        if (stage != p._completionStage) p.SetCompletionState(stage);
        EXPECT_EQ(p._completionStage, c.stage) << c.completed;
    }
    // A number outside 0 to 3 is not clamped to 3: it is logged once and the stage falls back to
    // 0, even from 3.
    p.SetCompletionState(7);
    EXPECT_EQ(p._completionStage, 0);
    EXPECT_EQ(l.t.log.Count(eng::LogLevel::Error, "You are attempting to set the music stage with an invalid "
                                                  "number: 7. Make sure this number is between 0 and 3"),
              1);
}

TEST(PuzzleMusic, StageThreePlaysTheFirstAndThirdListsTogetherNeverRepeatingAChord) {
    LonePlayer l;
    Sound_MainMusicPlayer& p = *l.player;
    p.SetCompletionState(3);
    std::vector<eng::AudioClip*> a, b;
    for (int frame = 0; frame < 20 * 90; ++frame) {
        const auto idA = p._sourceA->Voice().id, idB = p._sourceB->Voice().id;
        l.t.Frame();
        const bool newA = p._sourceA->Voice().id != idA, newB = p._sourceB->Voice().id != idB;
        EXPECT_EQ(newA, newB) << "both sources start together";
        if (newA) a.push_back(p._sourceA->clip);
        if (newB) b.push_back(p._sourceB->clip);
    }
    // Chords at 1, 3 and so on up to 19 s make ten in 20 s; asking for eight leaves room for
    // timing.
    ASSERT_GE(a.size(), 8u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // b is indexed by the size of a, which relies on the two sources starting in the same
        // frames, as checked above.
        EXPECT_NE(std::find(p.StageOneClips.begin(), p.StageOneClips.end(), a[i]), p.StageOneClips.end());
        EXPECT_NE(std::find(p.StageThreeClips.begin(), p.StageThreeClips.end(), b[i]), p.StageThreeClips.end());
        if (i == 0) continue;
        EXPECT_NE(a[i], a[i - 1]);
        EXPECT_NE(b[i], b[i - 1]);
    }
    EXPECT_NE(a.front(), p.StageOneClips.front()) << "the first chord of a list is never its first clip";
}

TEST(PuzzleMusic, AFadeStartsNoMoreChordsAndEndsSilentOnTime) {
    // A fade of no length (or less) silences the music at once.
    for (const float fadeTime : {1.5f, 0.0f, -1.0f}) {
        SCOPED_TRACE(fadeTime);
        LonePlayer l;
        Sound_MainMusicPlayer& p = *l.player;
        l.t.Seconds(1.5); // the first chord plays
        ASSERT_TRUE(p._sourceA->IsPlaying());
        const auto chord = p._sourceA->Voice().id;
        p.FadeOutMusicTimed(fadeTime);
        if (fadeTime > 0) {
            l.t.Seconds(0.5 * fadeTime);
            EXPECT_GT(p._sourceA->volume, 0.0f);
            // A straight fade from 1 would be at 0.5 half-way; 1 - sqrt(0.5) is about 0.29.
            EXPECT_LT(p._sourceA->volume, 0.5f) << "the square root drops fast at first";
        }
        // For 1.5 this is the second half of the fade; for 0 and -1 it is nothing, so only the two
        // spare frames may pass before silence.
        l.t.Seconds(std::max(fadeTime, 0.0f) * 0.5 + 2 * kFrame);
        EXPECT_EQ(p._sourceA->volume, 0.0f);
        EXPECT_EQ(p._sourceB->volume, 0.0f);
        l.t.Seconds(5);
        EXPECT_EQ(p._sourceA->Voice().id, chord) << "no chord after the fade began";
    }
}

TEST(PuzzleMusic, AnEmptyListPlaysNothingAndSaysWhyAndAListOfOnePlaysItsClip) {
    LonePlayer empty(0);
    // The first chord is due at 1 s and the next at 3 s, so by 1.5 s the empty list has been asked
    // once, hence one error.
    empty.t.Seconds(1.5);
    EXPECT_FALSE(empty.player->_sourceA->IsPlaying());
    EXPECT_EQ(empty.t.log.Count(eng::LogLevel::Error, "Sound_MainMusicPlayer: the list StageOneClips has no clips"), 1);

    LonePlayer one(1);
    // 1.5 + 2 x 2 = 5.5 s is past the chords at 1, 3 and 5 s, with the third still sounding. The
    // rule against repeats has to give way here, without an error, as there is nothing else to
    // pick.
    one.t.Seconds(1.5 + 2 * one.sounds.MainMusicChordTimeInterval); // three chords
    EXPECT_TRUE(one.player->_sourceA->IsPlaying());
    EXPECT_EQ(one.player->_sourceA->clip, one.player->StageOneClips.front());
    EXPECT_EQ(one.t.log.ErrorCount(), 0);
}

} // namespace
