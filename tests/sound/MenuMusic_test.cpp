// The menu's music, sounds and haptics: the real "MainMenu" heard on the
// loopback device, and the chord logic alone with clips of its own.
#include "core/Core_SaveData.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/Menu_ObjectSlot.h"
#include "sound/MusicOptions.h"
#include "sound/SO_MusicSettings.h"
#include "sound/SO_UiSounds.h"
#include "sound/SoundAssets.h"
#include "sound/Sound_MainMenuMusicLogic.h"
#include "sound/Sound_MenuSelectionSoundAndHaptics.h"
#include "tests/sound/SoundScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using sound_tests::SoundScene;
using testing_support::kFrame;
using Vorn::Menu::SlotState;
using Vorn::Sound::MusicOptions;
using Vorn::Sound::SO_MusicSettings;
using Vorn::Sound::Sound_MainMenuMusicLogic;

// Checks chord order, timing, fades and mute, and how a menu slot answers the player, at two
// levels. MenuSounds loads the real scene and can measure the loudness of what was played;
// LoneMenuMusic builds just a source and the chord logic with short settings. Chords() steps
// either of them frame by frame and notes each new voice, so tests compare clips and clock times.
// In MenuSounds, Open() has to come first, because the pointers to the logic and its source are
// null until then.
bool Contains(const std::vector<eng::AudioClip*>& clips, const eng::AudioClip* clip) {
    return std::find(clips.begin(), clips.end(), clip) != clips.end();
}

// "MainMenu" as the game builds it, for a player past the tutorial.
struct MenuSounds : SoundScene {
    SO_MusicSettings* settings = scenes::Find(assets, scenes::asset::MusicSettings);
    Vorn::Sound::SO_UiSounds* sounds = scenes::Find(assets, scenes::asset::UiSounds);
    Sound_MainMenuMusicLogic* logic = nullptr;
    eng::AudioSource* music = nullptr;

    // Loads the menu and steps the frame that builds and starts it; returns the clock then.
    double Open() {
        Vorn::Core::Core_SaveData::SetCompletedTutorial(true);
        t.world.LoadScene("MainMenu");
        t.Frame();
        // Looked up again on each call, because a second Open() replaces the scene and the
        // pointers from the first would be stale.
        logic = t.world.FindObjectOfType<Sound_MainMenuMusicLogic>();
        // Throws because the fatal gtest assertions return without a value and so cannot be used
        // in a function that returns double.
        if (!logic || !logic->_source || !settings || !sounds) throw std::runtime_error("no menu music");
        music = logic->_source.get();
        return Now();
    }
    // The first slot of the shown pack that the player may choose.
    Vorn::Menu::Menu_ObjectSlot* PlayableSlot() const {
        for (auto* slot : t.world.FindObjectsOfType<Vorn::Menu::Menu_ObjectSlot>())
            if (slot->_slotState != SlotState::Locked && slot->_slotState != SlotState::none) return slot;
        return nullptr;
    }
    // Both ends are clock times as Now() gives them, and the frames up to `to` must have been
    // stepped already, as the tests do.
    double Heard(double from, double to) const { return heard.Rms(At(from), At(to)); }
};

// The clip and clock time of every chord the source starts over `seconds`.
struct Chord {
    double at;
    eng::AudioClip* clip;
};
// Needs just Now() and t.Frame() from `s`, so it takes both MenuSounds and LoneMenuMusic.
template <class Steps>
std::vector<Chord> Chords(Steps& s, eng::AudioSource& source, double seconds) {
    std::vector<Chord> chords;
    // A voice that exists on entry counts as known, so a chord already playing is not reported.
    eng::AudioVoiceId last = source.Voice().id;
    for (double end = s.Now() + seconds; s.Now() < end;) {
        s.t.Frame();
        // The voice id tells chords apart where the clip cannot, as a list of one clip starts the
        // same clip again. The time is read after the frame, so it can be up to a frame later than
        // the moment the chord was due.
        if (source.Voice().id != last && source.IsPlaying()) chords.push_back({s.Now(), source.clip});
        last = source.Voice().id;
    }
    return chords;
}

TEST(MenuMusic, BaseChordsStartAfterTheDelayThenHighChordsOneEveryTimeBetweenChords) {
    MenuSounds s;
    const double opened = s.Open();
    const SO_MusicSettings& m = *s.settings;
    ASSERT_EQ(m.NumberOfBaseChords, 3);
    ASSERT_EQ(m.NumberOfHighChords, 2);
    // Chords are due at the delay plus 0, 1, 2, 3, 4 and 5 chord times. Stopping at 5.5 takes in
    // the sixth and stays half a chord time clear of the seventh.
    const std::vector<Chord> chords = Chords(s, *s.music, m.MusicStartDelay + 5.5 * m.TimeBetweenChords);
    ASSERT_EQ(chords.size(), 6u);
    const bool high[] = {false, false, false, true, true, false};
    for (std::size_t i = 0; i < chords.size(); ++i) {
        SCOPED_TRACE(i);
        // The tolerance is the same for the last chord as for the first, so lateness may not add
        // up from chord to chord.
        EXPECT_NEAR(chords[i].at - opened, m.MusicStartDelay + double(i) * m.TimeBetweenChords, 1.5 * kFrame);
        EXPECT_TRUE(Contains(high[i] ? m.HighChords : m.BaseChords, chords[i].clip));
        if (i > 0) {
            EXPECT_NE(chords[i].clip, chords[i - 1].clip);
        }
    }
    // Heard: silence before the first chord, the chord at full strength, and
    // next to nothing at the end of its own fade.
    const double first = chords[0].at, next = chords[1].at;
    // The quiet window ends 0.05 s before the first chord, and the loud one starts 0.5 s into it,
    // so neither takes in the moment of the start.
    const double quiet = s.Heard(opened, first - 0.05), full = s.Heard(first + 0.5, first + 3);
    EXPECT_GT(full, 0.01);
    EXPECT_LT(quiet, 0.05 * full);
    EXPECT_LT(s.Heard(next - 0.15, next - 0.05), 0.2 * full);
}

TEST(MenuMusic, ChoosingASlotPlaysTheWhooshAndInteractionAndFadesTheMusicToSilence) {
    MenuSounds s;
    s.Open();
    s.t.Seconds(s.settings->MusicStartDelay + 1);
    ASSERT_TRUE(s.music->IsPlaying());
    Vorn::Menu::Menu_ObjectSlot* slot = s.PlayableSlot();
    ASSERT_NE(slot, nullptr);
    const double before = s.Heard(s.Now() - 0.5, s.Now());
    const eng::AudioVoiceId chord = s.music->Voice().id;
    // Drops earlier pulses, so that the single impulse expected below can come from this choice
    // alone.
    s.t.xr->ClearImpulses();

    slot->Interact(eng::XrNode::RightHand);
    const double chose = s.Now();
    std::vector<eng::AudioClip*> playing;
    for (auto* source : slot->Owner().GetAllInChildren<eng::AudioSource>())
        if (source->IsPlaying()) playing.push_back(source->clip);
    // Sorted because the order in which the sources are found does not matter. Comparing whole
    // lists also catches an extra clip or the same clip twice.
    std::sort(playing.begin(), playing.end());
    std::vector<eng::AudioClip*> expected{s.sounds->WhooshBig.Clip, s.sounds->MenuInteraction.Clip};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(playing, expected) << "the whoosh and the interaction, on two sources of the slot";
    ASSERT_EQ(s.t.xr->Impulses().size(), 1u);
    EXPECT_EQ(s.t.xr->Impulses()[0].node, eng::XrNode::RightHand);
    EXPECT_FLOAT_EQ(s.t.xr->Impulses()[0].amplitude, 0.8f);
    EXPECT_FLOAT_EQ(s.t.xr->Impulses()[0].duration, 0.01f);

    // The music falls to nothing within the scene-start delay, before the menu goes.
    const eng::Ref<eng::AudioSource> music(s.music);
    const double fade = s.starter->MenuSceneStartingTime;
    // The volume is sampled half a second after the choice, which has to lie inside the fade.
    ASSERT_GT(fade, 0.5f);
    double silentAt = -1;
    float musicAtHalfASecond = 1;
    while (music && s.Now() < chose + fade + 1) {
        // Overwritten each frame, so it ends up holding the last volume seen before the half
        // second was over.
        if (s.Now() < chose + 0.5) musicAtHalfASecond = music->volume;
        if (silentAt < 0 && music->volume == 0.0f) silentAt = s.Now();
        EXPECT_EQ(music->Voice().id, chord) << "no chord starts after the choice";
        s.t.Frame();
    }
    ASSERT_GE(silentAt, 0) << "the music never reached silence";
    EXPECT_LE(silentAt - chose, fade + 1.5 * kFrame);
    EXPECT_GT(s.Heard(chose + 0.4, chose + 0.6), 0.1 * before) << "the whoosh, as the chord has all but gone";
    EXPECT_LT(musicAtHalfASecond, 0.05f * s.settings->MusicVolume);
    EXPECT_LT(s.Heard(chose + fade - 0.4, chose + fade - 0.1), 0.05 * before);
}

TEST(MenuMusic, TheMuteSilencesTheMenuMusicAndNothingElseAcrossAReload) {
    MenuSounds s;
    s.Open();
    s.t.Seconds(s.settings->MusicStartDelay + 0.5);
    // The mixer comes from the assets and not from the scene, so the same pointer still serves
    // after the second Open().
    eng::AudioMixer* mixer = scenes::Find(s.assets, scenes::asset::MusicGroup)->mixer;
    ASSERT_NE(mixer, nullptr);
    const double chord = s.Heard(s.Now() - 0.3, s.Now());
    // The later checks are fractions of this level, and would mean nothing if the chord itself
    // were close to silent.
    ASSERT_GT(chord, 0.01);

    MusicOptions::ToggleMute(*mixer);
    // Steps 0.4 s but measures the last 0.3 s, which leaves the first 0.1 s after the toggle out
    // of the reading.
    s.t.Seconds(0.4);
    EXPECT_TRUE(s.music->IsPlaying()) << "the mute stops nothing";
    EXPECT_LT(s.Heard(s.Now() - 0.3, s.Now()), 0.01 * chord);
    // A slot's sounds are not music.
    auto* companion = s.PlayableSlot()->Owner().Get<Vorn::Sound::Sound_MenuSelectionSoundAndHaptics>();
    companion->Select(eng::XrNode::RightHand, nullptr);
    s.t.Seconds(0.15);
    EXPECT_GT(s.Heard(s.Now() - 0.15, s.Now()), 0.2 * chord);

    // The mute holds in the next menu, and unmuting brings the chords back there.
    s.Open();
    s.t.Seconds(s.settings->MusicStartDelay + 0.5);
    ASSERT_TRUE(s.music->IsPlaying());
    EXPECT_LT(s.Heard(s.Now() - 0.3, s.Now()), 0.01 * chord);
    MusicOptions::ToggleMute(*mixer);
    s.t.Seconds(0.4);
    EXPECT_GT(s.Heard(s.Now() - 0.3, s.Now()), 0.5 * chord);
}

TEST(MenuSoundsAndHaptics, ASlotAnswersPointingAndChoosingByItsState) {
    MenuSounds s;
    s.Open();
    auto& slot = s.PlayableSlot()->Owner();
    auto* companion = slot.Get<Vorn::Sound::Sound_MenuSelectionSoundAndHaptics>();
    ASSERT_NE(companion, nullptr);
    const float selection = s.sounds->ObjectSelection.Volume;
    struct Pulse {
        float amplitude, duration;
    };
    struct Case {
        const char* name;
        SlotState state;
        bool interact;
        std::vector<eng::AudioClip*> clips; // playing on the slot afterwards
        float volume;                       // of the slot's own source
        std::vector<Pulse> pulses;          // within 0.2 s
    };
    // Pointing plays one clip either way, but a locked slot gets 0.3 of the volume and a pulse of
    // 0.3 instead of 0.6. Choosing a locked slot lists no clips, which stands for one clip out of
    // the warning family, and gives two pulses instead of one.
    const Case cases[] = {
        {"point at a locked slot",
         SlotState::Locked,
         false,
         {s.sounds->ObjectSelection.Clip},
         0.3f * selection,
         {{0.3f, 0.005f}}},
        {"point at a playable slot",
         SlotState::NextModel,
         false,
         {s.sounds->ObjectSelection.Clip},
         selection,
         {{0.6f, 0.005f}}},
        {"choose a locked slot", SlotState::Locked, true, {}, s.sounds->WarningVolume, {{0.9f, 0.01f}, {1.0f, 0.01f}}},
        {"choose a playable slot",
         SlotState::NextModel,
         true,
         {s.sounds->WhooshBig.Clip, s.sounds->MenuInteraction.Clip},
         s.sounds->WhooshBig.Volume,
         {{0.8f, 0.01f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one slot, so clips and pulses left from the case before would be counted
        // in this one.
        for (auto* source : slot.GetAllInChildren<eng::AudioSource>()) source->Stop();
        s.t.xr->ClearImpulses();
        // Set on the companion directly, so the locked answers can be tried on a slot that is
        // playable in the scene.
        companion->LocalSlotState = c.state;
        if (c.interact)
            companion->Interact(eng::XrNode::LeftHand);
        else
            companion->Select(eng::XrNode::LeftHand, nullptr);
        std::vector<eng::AudioClip*> playing;
        for (auto* source : slot.GetAllInChildren<eng::AudioSource>())
            if (source->IsPlaying()) playing.push_back(source->clip);
        if (c.clips.empty()) { // the warning family: one clip of it, and nothing else
            ASSERT_EQ(playing.size(), 1u);
            EXPECT_TRUE(Contains(s.sounds->WarningClips, playing[0]));
        } else {
            std::vector<eng::AudioClip*> expected = c.clips;
            std::sort(expected.begin(), expected.end());
            std::sort(playing.begin(), playing.end());
            EXPECT_EQ(playing, expected);
        }
        EXPECT_FLOAT_EQ(companion->_source->volume, c.volume);
        // Gives the second pulse of the locked choice time to arrive, and would also let an
        // unwanted extra pulse show up.
        s.t.Seconds(0.2);
        const auto& impulses = s.t.xr->Impulses();
        // Fatal on a mismatch, because the loop below indexes c.pulses by the number of impulses
        // received.
        ASSERT_EQ(impulses.size(), c.pulses.size());
        for (std::size_t i = 0; i < impulses.size(); ++i) {
            EXPECT_EQ(impulses[i].node, eng::XrNode::LeftHand);
            EXPECT_EQ(impulses[i].channel, 0u);
            EXPECT_FLOAT_EQ(impulses[i].amplitude, c.pulses[i].amplitude);
            EXPECT_FLOAT_EQ(impulses[i].duration, c.pulses[i].duration);
        }
    }
}

// The chord logic alone on a test scene, with clips of its own and the null
// audio backend.
struct LoneMenuMusic {
    // Declared before the world and the two references: `settings` and `starter` are created from
    // it, and on destruction the world goes first, while the assets its components point to still
    // exist.
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    SO_MusicSettings& settings = assets.Create<SO_MusicSettings>("settings");
    Vorn::Menu::SO_SceneStarter& starter = assets.Create<Vorn::Menu::SO_SceneStarter>("starter");
    Sound_MainMenuMusicLogic* logic = nullptr;
    eng::AudioSource* source = nullptr;
    int clips = 0;

    eng::AudioClip* NewClip() {
        auto& c = assets.Create<eng::AudioClip>("clip" + std::to_string(++clips));
        // Ten seconds of sound, longer than the six between chords, so a clip does not run out
        // before the next chord is due.
        c.SetSamples(std::vector<float>(10 * 48000, 0.1f), 48000);
        return &c;
    }
    // `base` and `high` clips in the lists; `configure` sets the rest before the start.
    template <class Configure>
    LoneMenuMusic(int base, int high, Configure configure) {
        for (int i = 0; i < base; ++i) settings.BaseChords.push_back(NewClip());
        for (int i = 0; i < high; ++i) settings.HighChords.push_back(NewClip());
        settings.MusicStartDelay = 1;
        settings.TimeBetweenChords = 6;
        // Runs after the two times are set, so a test can override them, and before the components
        // exist, so the logic starts with the final values.
        configure(settings);
        eng::GameObject& o = t.NewScene().CreateObject("music");
        source = &o.Add<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; });
        logic = &o.Add<Sound_MainMenuMusicLogic>([&](Sound_MainMenuMusicLogic& l) {
            l._musicSettings = &settings;
            l._sceneStarter = &starter;
        });
        t.Frame();
    }
    explicit LoneMenuMusic(int base = 3, int high = 3) : LoneMenuMusic(base, high, [](SO_MusicSettings&) {}) {}
    double Now() const { return t.world.GetClock().Time(); }
};

TEST(MenuMusic, RunsOfBaseAndHighChordsFollowTheCounts) {
    struct Case {
        int base, high;
        const char* lists; // the list of each chord in turn
    };
    const Case cases[] = {{3, 2, "BBBHHBBBHHB"}, {2, 0, "BBBBB"}, {1, 1, "BHBHB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lists);
        LoneMenuMusic l(3, 3, [&](SO_MusicSettings& m) {
            m.NumberOfBaseChords = c.base;
            m.NumberOfHighChords = c.high;
        });
        std::string lists;
        // NextList() is called directly, within the 1 s start delay, so the logic has not yet
        // moved through the cycle by itself. The returned list is told by its address, and the
        // loop ends at the string's closing zero.
        for (std::size_t i = 0; c.lists[i]; ++i) lists += &l.logic->NextList() == &l.settings.HighChords ? 'H' : 'B';
        EXPECT_EQ(lists, c.lists);
    }
}

TEST(MenuMusic, ATwoClipListAlternatesAndEachChordHoldsThenFadesBeforeTheNext) {
    LoneMenuMusic l(2, 2, [](SO_MusicSettings& m) {
        m.NumberOfHighChords = 0;
        m.MusicVolume = 0.6f;
    });
    l.t.Seconds(0.5); // to just before the first chord
    // From about 0.5 s the window covers 24 s. Chords are due at 1, 7, 13 and 19 s, and the fifth,
    // at 25 s, falls outside.
    const std::vector<Chord> chords = Chords(l, *l.source, 4 * 6.0);
    ASSERT_EQ(chords.size(), 4u);
    for (std::size_t i = 0; i < chords.size(); ++i) EXPECT_EQ(chords[i].clip, chords[i % 2].clip) << i;
    EXPECT_NE(chords[0].clip, chords[1].clip);

    // One chord's volume over its six seconds.
    LoneMenuMusic v(2, 2, [](SO_MusicSettings& m) { m.MusicVolume = 0.6f; });
    const std::vector<Chord> first = Chords(v, *v.source, 1 + 0.5 * kFrame);
    ASSERT_EQ(first.size(), 1u);
    const double start = first[0].at;
    float last = 1;
    // Stops a frame and a half short of the next chord, whose full volume would otherwise break
    // the falling sequence. The two frames stepped after the loop then carry the clock past the
    // six seconds.
    while (v.Now() < start + 6 - 1.5 * kFrame) {
        v.t.Frame();
        const double t = v.Now() - start;
        // The volume holds for 4.5 s and falls in a straight line over the last 1.5 s: at 5.25 s
        // it should be 0.3, half of 0.6. The frame on either side of 4.5 s is left unchecked,
        // since the fade may begin in either.
        if (t < 4.5 - kFrame) {
            EXPECT_FLOAT_EQ(v.source->volume, 0.6f) << t;
        }
        if (t > 4.5 + kFrame) {
            EXPECT_LT(v.source->volume, last) << t;
            EXPECT_NEAR(v.source->volume, 0.6f * (1 - (t - 4.5) / 1.5), 0.6f * 1.5 * kFrame / 1.5 + 1e-4) << t;
        }
        last = v.source->volume;
    }
    EXPECT_LT(last, 0.02f);
    v.t.Frame(2);
    EXPECT_FLOAT_EQ(v.source->volume, 0.6f) << "the next chord starts at full volume";
}

TEST(MenuMusic, ANewChordIsNotLoweredByTheFadeOfTheOneBefore) {
    // The long delay keeps the logic from starting chords of its own, so the two PlaySound() calls
    // below are the only ones.
    LoneMenuMusic l(3, 3, [](SO_MusicSettings& m) { m.MusicStartDelay = 100; });
    l.logic->PlaySound(l.settings.BaseChords[0]);
    l.t.Seconds(6 - 1.5 + 0.5); // a third into the first chord's fade
    ASSERT_LT(l.source->volume, l.settings.MusicVolume);
    l.logic->PlaySound(l.settings.BaseChords[1]);
    // 135 frames are 1.5 s at 90 a second. The old fade had 1 s left, so the loop runs past its
    // end, yet stops well before the new chord's own fade at 4.5 s.
    for (int frame = 0; frame < 135; ++frame) {
        l.t.Frame();
        ASSERT_FLOAT_EQ(l.source->volume, l.settings.MusicVolume) << frame;
    }
}

TEST(MenuMusic, StartingASceneEndsTheChordsAndFadesToSilenceOnTime) {
    // A fade of no length (or less) silences the music at once.
    for (const float fade : {3.0f, 0.0f, -1.0f}) {
        SCOPED_TRACE(fade);
        LoneMenuMusic l;
        l.starter.MenuSceneStartingTime = fade;
        l.t.Seconds(1.5); // the first chord plays, its own fade 4 s away
        const eng::AudioVoiceId chord = l.source->Voice().id;
        ASSERT_TRUE(l.source->IsPlaying());
        l.logic->OnMenuSceneStart();
        if (fade > 0) {
            l.t.Seconds(0.5 * fade);
            EXPECT_GT(l.source->volume, 0.0f);
            EXPECT_LT(l.source->volume, 0.5f * l.settings.MusicVolume) << "faster than a straight line";
        }
        // Steps the other half of the fade plus a frame and a half. For 0 and -1 the clamp leaves
        // just that slack, so the music must already be silent.
        l.t.Seconds(std::max(fade, 0.0f) * 0.5 + 1.5 * kFrame);
        EXPECT_EQ(l.source->volume, 0.0f);
        // Past the chord's own fade and two more chord times: silent, and no chord starts.
        for (int frame = 0; frame < 15 * 90; ++frame) {
            l.t.Frame();
            ASSERT_EQ(l.source->volume, 0.0f) << l.Now();
            ASSERT_EQ(l.source->Voice().id, chord) << l.Now();
        }
        EXPECT_FALSE(l.logic->_play);
    }
}

TEST(MenuMusic, EmptyListsPlayNothingAndSayWhyAListOfOneRepeatsAndVolumesStayWithinRange) {
    LoneMenuMusic none(0, 0);
    none.t.Seconds(8);
    EXPECT_FALSE(none.source->IsPlaying());
    EXPECT_GE(none.t.log.Count(eng::LogLevel::Error,
                               "Sound_MainMenuMusicLogic: the list BaseChords of 'settings' has no clips"),
              1);

    LoneMenuMusic noHigh(2, 0, [](SO_MusicSettings& m) {
        m.NumberOfBaseChords = 1;
        m.NumberOfHighChords = 1;
    });
    // Turns come at 1, 7, 13 and 19 s within the 22 s. An empty list still uses up its turn and
    // logs an error each time, hence two chords and two errors.
    const std::vector<Chord> chords = Chords(noHigh, *noHigh.source, 1 + 3.5 * 6.0);
    ASSERT_EQ(chords.size(), 2u) << "base, then a silent high, base, silent high";
    EXPECT_EQ(noHigh.t.log.Count(eng::LogLevel::Error,
                                 "Sound_MainMenuMusicLogic: the list HighChords of 'settings' has no clips"),
              2);

    struct Case {
        float volume, heard;
    };
    for (const Case c : {Case{1.7f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.4f, 0.4f}}) {
        LoneMenuMusic one(1, 1, [&](SO_MusicSettings& m) { m.MusicVolume = c.volume; });
        // The extra frame brings in the third chord, due at 13 s. Chords are told by voice and not
        // by loudness, so three are also counted when the volume is held at 0.
        const std::vector<Chord> played = Chords(one, *one.source, 1 + 2 * 6.0 + kFrame);
        ASSERT_EQ(played.size(), 3u);
        EXPECT_EQ(played[2].clip, played[0].clip) << "a list of one plays its clip again";
        EXPECT_EQ(one.t.log.ErrorCount(), 0);
        // The volume is read with no frame stepped in between, so no fade can have lowered it.
        one.logic->PlaySound(one.settings.BaseChords[0]);
        EXPECT_EQ(one.source->volume, c.heard) << c.volume;
    }
}

TEST(MenuMusic, AuthoredSettingsAreReadAndANegativeCountIsAnError) {
    testing_support::TestWorld t;
    eng::AssetDatabase db;
    // The types must be registered before LoadText() meets their names in the text.
    Vorn::Sound::RegisterSoundAssetTypes(db);
    const int errors = db.LoadText(R"({"assets": [
        {"type": "AudioClip", "name": "c1", "tone": {"frequency": 440}},
        {"type": "AudioClip", "name": "c2", "tone": {"frequency": 550}},
        {"type": "SO_MusicSettings", "name": "authored", "BaseChords": ["c1", "c2"], "HighChords": ["c2"],
         "MusicVolume": 0.5, "NumberOfBaseChords": 4, "TimeBetweenChords": 7},
        {"type": "SO_MusicSettings", "name": "broken", "NumberOfHighChords": -2}
    ]})",
                                   "music.json");
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(t.log.CountContaining(eng::LogLevel::Error, "NumberOfHighChords"), 1);
    const SO_MusicSettings* m = db.Find<SO_MusicSettings>("authored");
    ASSERT_NE(m, nullptr);
    eng::AudioClip* c1 = db.Find<eng::AudioClip>("c1");
    eng::AudioClip* c2 = db.Find<eng::AudioClip>("c2");
    EXPECT_EQ(m->BaseChords, (std::vector<eng::AudioClip*>{c1, c2}));
    EXPECT_EQ(m->HighChords, (std::vector<eng::AudioClip*>{c2}));
    EXPECT_EQ(m->MusicVolume, 0.5f);
    EXPECT_EQ(m->NumberOfBaseChords, 4);
    EXPECT_EQ(m->NumberOfHighChords, 2) << "the default";
    EXPECT_EQ(m->TimeBetweenChords, 7.0f);
    EXPECT_EQ(m->MusicStartDelay, 1.5f) << "the default";
    const SO_MusicSettings* broken = db.Find<SO_MusicSettings>("broken");
    ASSERT_NE(broken, nullptr);
    // The negative count ends up as 0 and not as the default of 2, and the asset is still created
    // despite the error.
    EXPECT_EQ(broken->NumberOfHighChords, 0);
}

} // namespace
