/*
 * Drives SO_UiSounds directly, without the puzzle scene: how its families pick clips, what each
 * PlaySound overload leaves on a source, what it logs for bad input, and which fields it loads
 * from JSON. The fixture installs a null audio backend and gives each test an asset database, a
 * world and one empty table. Tests fill the table with short named clips, play into an AudioSource
 * and read back its clip, volume, blend and pitch, along with the world's log. Picks draw on the
 * world's random generator, so tests that compare them seed it first.
 */
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetRoot.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/scene/GameObject.h"
#include "sound/SO_UiSounds.h"
#include "sound/SoundAssets.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace {

using testing_support::TestWorld;
using Vorn::Sound::SO_UiSounds;
using Vorn::Sound::Sound_Clip;
using Vorn::Sound::SoundList;

class UiSoundsTest : public testing::Test {
protected:
    // Members are built before this body, so the table exists by now, but no source does: the
    // backend is in place before the first sound.
    UiSoundsTest() {
        eng::AudioSystem::Get().SetBackend(std::make_unique<eng::NullAudioBackend>());
        Vorn::Sound::RegisterSoundAssetTypes(db);
    }

    // A one-second clip.
    eng::AudioClip* Clip(const std::string& name) {
        return &db.Create<eng::AudioClip>(name, [](eng::AudioClip& c) { c.SetSamples(std::vector<float>(100), 100); });
    }
    std::vector<eng::AudioClip*> Clips(const std::string& prefix, int n) {
        std::vector<eng::AudioClip*> clips;
        for (int i = 0; i < n; ++i) clips.push_back(Clip(prefix + std::to_string(i)));
        return clips;
    }
    eng::AudioSource& Source() {
        auto& source = t.NewScene().CreateObject("emitter").Add<eng::AudioSource>();
        source.playOnAwake = false;
        return source;
    }

    eng::AssetDatabase db; // outlives the world
    TestWorld t;
    // Created from db, so it must stay declared after it.
    SO_UiSounds& ui = db.Create<SO_UiSounds>("ui");
};

// Pointers to members let one loop set and read the same family on different tables, as in
// fresh.*f.clips.
struct Family {
    SoundList value;
    std::vector<eng::AudioClip*> SO_UiSounds::*clips;
    float SO_UiSounds::*volume;
    const char* name;
};

// CheerFeedback is not listed, because its picks may repeat.
const Family kNoRepeatFamilies[] = {
    {SoundList::KeyClips, &SO_UiSounds::KeyClips, &SO_UiSounds::KeyClipsVolume, "KeyClips"},
    {SoundList::Bubbles, &SO_UiSounds::BubbleClips, &SO_UiSounds::BubbleClipsVolume, "BubbleClips"},
    {SoundList::TouchVertex, &SO_UiSounds::TouchVertexClips, &SO_UiSounds::TouchVertexVolume, "TouchVertexClips"},
    {SoundList::LineCreation, &SO_UiSounds::LineCreationClips, &SO_UiSounds::LineCreationVolume, "LineCreationClips"},
    {SoundList::WarningSound, &SO_UiSounds::WarningClips, &SO_UiSounds::WarningVolume, "WarningClips"},
    {SoundList::SingleFirework, &SO_UiSounds::SingleFireworkClips, &SO_UiSounds::SingleFireworkVolume,
     "SingleFireworkClips"},
};

TEST_F(UiSoundsTest, FamiliesNeverRepeatAClipAndNeverStartWithTheirFirst) {
    eng::AudioSource& source = Source();
    for (const Family& f : kNoRepeatFamilies) {
        ui.*f.clips = Clips(f.name, 3);
        ui.*f.volume = 0.55f;
    }
    // A table remembers its last pick, so each seed gets a fresh one: that tests the first play
    // twenty times, not once.
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        t.world.GetRandom().Seed(seed);
        SO_UiSounds& fresh = db.Create<SO_UiSounds>("ui" + std::to_string(seed));
        for (const Family& f : kNoRepeatFamilies) {
            fresh.*f.clips = ui.*f.clips;
            fresh.*f.volume = ui.*f.volume;
        }
        for (const Family& f : kNoRepeatFamilies) {
            // Starting from clip 0 lets one check cover both rules: play 0 must not give the
            // family's first clip, and later plays must not give the one before.
            const eng::AudioClip* previous = (fresh.*f.clips)[0];
            for (int play = 0; play < 10; ++play) {
                fresh.PlaySound(f.value, source);
                ASSERT_NE(source.clip, previous) << f.name << ", seed " << seed << ", play " << play;
                EXPECT_EQ(source.volume, 0.55f) << f.name;
                EXPECT_EQ(source.spatialBlend, 1.0f) << f.name;
                previous = source.clip;
            }
        }
    }
    EXPECT_EQ(t.log.ErrorCount(), 0);
}

TEST_F(UiSoundsTest, PicksRepeatWithTheSeedAndCheersMayRepeat) {
    ui.KeyClips = Clips("key", 4);
    ui.CheerFeedback = Clips("cheer", 3);
    // Equal picks need both steps: the generator is seeded again, and the table is new, so it has
    // no earlier pick to avoid. The database's count grows with each table, which keeps the names
    // apart.
    auto picks = [&](std::uint64_t seed) {
        t.world.GetRandom().Seed(seed);
        SO_UiSounds& fresh = db.Create<SO_UiSounds>("picks" + std::to_string(db.Count()));
        fresh.KeyClips = ui.KeyClips;
        fresh.CheerFeedback = ui.CheerFeedback;
        std::vector<eng::AudioClip*> out;
        for (int i = 0; i < 30; ++i) out.push_back(fresh.GetRandomKey());
        for (int i = 0; i < 30; ++i) out.push_back(fresh.GetRandomCheer());
        return out;
    };
    const auto first = picks(7);
    EXPECT_EQ(first, picks(7));
    EXPECT_NE(first, picks(8));

    int cheerRepeats = 0;
    std::set<eng::AudioClip*> cheers;
    // Keys fill places 0 to 29 and cheers 30 to 59; the repeat check starts at 31, since place 29
    // holds a key.
    for (std::size_t i = 30; i < first.size(); ++i) {
        cheers.insert(first[i]);
        if (i > 30 && first[i] == first[i - 1]) ++cheerRepeats;
    }
    // A plain pick among three clips repeats about once in three, so some ten of the 29 pairs
    // should match.
    EXPECT_GT(cheerRepeats, 0) << "the cheer family is a plain pick";
    EXPECT_EQ(cheers, std::set<eng::AudioClip*>(ui.CheerFeedback.begin(), ui.CheerFeedback.end()));
}

TEST_F(UiSoundsTest, EachOverloadSetsVolumeSpatialBlendAndPitchAsStated) {
    ui.ObjectSelection = {Clip("select"), 0.5f, true};
    ui.MidPointMusic = {Clip("midpoint"), 0.6f, true};
    ui.StartScene = {Clip("start"), 0.7f, false};
    struct Case {
        const char* call;
        std::function<void(eng::AudioSource&)> play;
        const char* clip;
        float volume;
        float spatialBlend;
        float minPitch, maxPitch; // equal: exactly
    };
    // A volume given after the pitch range replaces the entry's, 0.35 for 0.5, while a lone number
    // scales it: 0.5 x 0.3 = 0.15. The whole number 1 must pick the scaling overload and not the
    // spatial flag: StartScene keeps its blend of 0, where true would make it 1. The first two
    // calls leave the pitch at the 0.7 set below; the flag and scaling calls set it to 1.
    const Case cases[] = {
        {"(clip, source)", [&](eng::AudioSource& s) { ui.PlaySound(SoundList::ObjectSelection, s); }, "select", 0.5f,
         1.0f, 0.7f, 0.7f},
        {"(clip, source), not spatial", [&](eng::AudioSource& s) { ui.PlaySound(SoundList::StartScene, s); }, "start",
         0.7f, 0.0f, 0.7f, 0.7f},
        {"(clip, min, max, source)",
         [&](eng::AudioSource& s) { ui.PlaySound(SoundList::ObjectSelection, 0.8, 1.3, s); }, "select", 0.5f, 1.0f,
         0.8f, 1.3f},
        {"(clip, min, max, volume, source)",
         [&](eng::AudioSource& s) { ui.PlaySound(SoundList::ObjectSelection, 0.2, 1.5, 0.35, s); }, "select", 0.35f,
         1.0f, 0.2f, 1.5f},
        {"(clip, false, source)", [&](eng::AudioSource& s) { ui.PlaySound(SoundList::MidPointMusic, false, s); },
         "midpoint", 0.6f, 0.0f, 1.0f, 1.0f},
        {"(clip, true, source)", [&](eng::AudioSource& s) { ui.PlaySound(SoundList::StartScene, true, s); }, "start",
         0.7f, 1.0f, 1.0f, 1.0f},
        {"(clip, 0.3, source)", [&](eng::AudioSource& s) { ui.PlaySound(SoundList::ObjectSelection, 0.3, s); },
         "select", 0.15f, 1.0f, 1.0f, 1.0f},
        {"(clip, 1, source)", [&](eng::AudioSource& s) { ui.PlaySound(SoundList::StartScene, 1, s); }, "start", 0.7f,
         0.0f, 1.0f, 1.0f},
        {"(clip, 0.3, false, source)",
         [&](eng::AudioSource& s) { ui.PlaySound(SoundList::ObjectSelection, 0.3, false, s); }, "select", 0.15f, 0.0f,
         1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        eng::AudioSource& source = Source();
        // Volume 0.9 and blend 0.5 are the expected result of no case, so a value that the call
        // failed to set shows up.
        source.volume = 0.9f;
        source.spatialBlend = 0.5f;
        source.pitch = 0.7f; // left by an earlier play
        c.play(source);
        ASSERT_NE(source.clip, nullptr) << c.call;
        EXPECT_EQ(source.clip->Name(), c.clip) << c.call;
        EXPECT_TRUE(source.IsPlaying()) << c.call;
        EXPECT_FLOAT_EQ(source.volume, c.volume) << c.call;
        EXPECT_EQ(source.spatialBlend, c.spatialBlend) << c.call;
        EXPECT_GE(source.pitch, c.minPitch) << c.call;
        EXPECT_LE(source.pitch, c.maxPitch) << c.call;
        // Needed for the range 0.2 to 1.5, which contains the old 0.7: the bounds alone would pass
        // with an untouched pitch.
        if (c.minPitch != c.maxPitch) {
            EXPECT_NE(source.pitch, 0.7f) << c.call << ": drawn, not kept";
        }
    }
}

TEST_F(UiSoundsTest, APlainPlayKeepsARandomPitchAndRestartsAPlayingSource) {
    ui.LineCreationClips = Clips("line", 3);
    ui.ConnectingToZero = {Clip("zero"), 0.8f, true};
    eng::AudioSource& source = Source();
    ui.PlaySound(SoundList::LineCreation, 0.8f, 1.3f, source);
    const float pitch = source.pitch;
    EXPECT_NE(pitch, 1.0f);
    t.Frame(10);
    ASSERT_TRUE(source.IsPlaying());
    EXPECT_GT(source.Time(), 0.0);
    // The plain overload sets no pitch, so a random one drawn earlier carries over to the next
    // sound on the same source.
    ui.PlaySound(SoundList::ConnectingToZero, source);
    EXPECT_EQ(source.pitch, pitch);
    EXPECT_EQ(source.clip->Name(), "zero");
    EXPECT_EQ(source.Time(), 0.0) << "restarted with the new clip";
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(UiSoundsTest, AValueOutsideTheListIsReportedAndPlaysNothing) {
    ui.OpenMenu = {Clip("open"), 0.8f, true};
    eng::AudioSource& source = Source();
    ui.PlaySound(SoundList::OpenMenu, source);
    for (int value : {26, -1, 1000}) {
        t.log.Clear();
        const auto bad = static_cast<SoundList>(value);
        EXPECT_EQ(ui.GetClipFromList(bad), nullptr);
        ui.PlaySound(bad, 0.3f, source);
        // One error comes from GetClipFromList and one from PlaySound; the log is cleared for each
        // value, so the counts don't add up over the loop.
        EXPECT_EQ(t.log.Count(eng::LogLevel::Error, "Audio Clip Not Specified " + std::to_string(value)), 2);
        EXPECT_EQ(t.log.ErrorCount(), 2);
    }
    EXPECT_EQ(source.clip->Name(), "open") << "the source is left as it was";
    EXPECT_EQ(source.volume, 0.8f);
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(UiSoundsTest, AFamilyOfOneClipGivesItAndAnEmptyFamilyGivesNothing) {
    eng::AudioSource& source = Source();
    ui.OpenMenu = {Clip("open"), 0.8f, true};
    ui.PlaySound(SoundList::OpenMenu, source);

    ui.KeyClips = {Clip("only")};
    eng::AudioClip* twice = Clip("twice");
    // The same clip in two places: choosing the other place still gives the same clip, and the
    // pick must return it rather than search on for a different one.
    ui.BubbleClips = {twice, twice};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.GetRandomKey(), ui.KeyClips[0]);
        EXPECT_EQ(ui.GetRandomBubble(), twice) << "no clip but the last one to pick";
    }
    ui.PlaySound(SoundList::KeyClips, source);
    EXPECT_EQ(source.clip, ui.KeyClips[0]);
    EXPECT_EQ(t.log.ErrorCount(), 0);

    // KeyClips and BubbleClips were filled above, so the five families left are the empty ones.
    const std::pair<std::function<eng::AudioClip*()>, const char*> empties[] = {
        {[&] { return ui.GetRandomWarning(); }, "WarningClips"},
        {[&] { return ui.GetRandomTouchVertex(); }, "TouchVertexClips"},
        {[&] { return ui.GetRandomLineCreation(); }, "LineCreationClips"},
        {[&] { return ui.GetRandomFirework(); }, "SingleFireworkClips"},
        {[&] { return ui.GetRandomCheer(); }, "CheerFeedback"},
    };
    for (const auto& [pick, family] : empties) {
        t.log.Clear();
        EXPECT_EQ(pick(), nullptr) << family;
        EXPECT_EQ(
            t.log.Count(eng::LogLevel::Error, std::string("SO_UiSounds 'ui': the family ") + family + " has no clips"),
            1);
    }
    t.log.Clear();
    // The earlier key clip goes on playing: the source is neither stopped nor given a null clip.
    ui.PlaySound(SoundList::WarningSound, 0.2f, 1.5f, source);
    EXPECT_EQ(t.log.ErrorCount(), 1);
    EXPECT_EQ(source.clip, ui.KeyClips[0]) << "nothing played, the source is left as it was";
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(UiSoundsTest, AuthoredFieldsAndTheirDefaults) {
    // Only some fields are given, so the checks below cover both the values read from the text and
    // the defaults for the rest.
    const int errors = db.LoadText(R"({"assets": [
        {"type": "AudioClip", "name": "c1", "tone": {"frequency": 440}},
        {"type": "AudioClip", "name": "c2", "tone": {"frequency": 550}},
        {"type": "SO_UiSounds", "name": "authored",
         "OpenMenu": {"Clip": "c1", "Volume": 0.4, "Spatial": false},
         "CloseMenu": {"Clip": "c2"},
         "KeyClips": ["c1", "c2"], "KeyClipsVolume": 0.3,
         "MainMusicFadeoutTime": 4}
    ]})",
                                   "sounds.json");
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(t.log.Entries().size(), 0u) << "no errors and no unknown keys";
    const SO_UiSounds* s = db.Find<SO_UiSounds>("authored");
    ASSERT_NE(s, nullptr);
    eng::AudioClip* c1 = db.Find<eng::AudioClip>("c1");
    eng::AudioClip* c2 = db.Find<eng::AudioClip>("c2");
    EXPECT_EQ(s->OpenMenu.Clip, c1);
    EXPECT_EQ(s->OpenMenu.Volume, 0.4f);
    EXPECT_EQ(s->OpenMenu.SpatialBlend(), 0.0f);
    EXPECT_EQ(s->CloseMenu.Clip, c2);
    // CloseMenu names only its clip, so its volume and blend are the defaults of an entry, 0.8 and
    // spatial.
    EXPECT_EQ(s->CloseMenu.Volume, 0.8f);
    EXPECT_EQ(s->CloseMenu.SpatialBlend(), 1.0f);
    EXPECT_EQ(s->PortalMusic.Clip, nullptr);
    EXPECT_EQ(s->KeyClips, (std::vector<eng::AudioClip*>{c1, c2}));
    EXPECT_EQ(s->KeyClipsVolume, 0.3f);
    EXPECT_EQ(s->BubbleClipsVolume, 0.8f);
    EXPECT_EQ(s->MainMusicChordTimeInterval, 10.0f);
    EXPECT_EQ(s->MainMusicFadeoutTime, 4.0f);
    EXPECT_EQ(s->MainMusicVolume, 1.0f);
}

TEST_F(UiSoundsTest, TheShippedCatalogueLoadsCleanAndFillsEveryEntry) {
    EXPECT_EQ(db.LoadDirectory(eng::AssetRoot() / "sounds"), 0);
    EXPECT_EQ(t.log.Entries().size(), 0u) << (t.log.Entries().empty() ? "" : t.log.Entries()[0].text);

    SO_UiSounds* shipped = db.Find<SO_UiSounds>("UiSounds");
    ASSERT_NE(shipped, nullptr);
    // Walks the enumeration by number, which counts on its values running from 0 without gaps up
    // to PortalMusic as the last; a value added after it would not be checked.
    for (int value = 0; value <= static_cast<int>(SoundList::PortalMusic); ++value) {
        const Sound_Clip* entry = shipped->GetClipFromList(static_cast<SoundList>(value));
        ASSERT_NE(entry, nullptr) << value;
        ASSERT_NE(entry->Clip, nullptr) << value;
        EXPECT_GT(entry->Clip->Length(), 0.04) << entry->Clip->Name();
        EXPECT_LE(entry->Clip->Length(), 12.0) << entry->Clip->Name();
        EXPECT_GT(entry->Volume, 0.0f) << value;
        EXPECT_LE(entry->Volume, 1.0f) << value;
    }
    for (const auto* family :
         {&shipped->KeyClips, &shipped->BubbleClips, &shipped->TouchVertexClips, &shipped->LineCreationClips,
          &shipped->WarningClips, &shipped->CheerFeedback, &shipped->SingleFireworkClips}) {
        // With three clips, a pick that avoids the last one still has two to choose from.
        EXPECT_GE(family->size(), 3u);
        EXPECT_EQ(std::set<eng::AudioClip*>(family->begin(), family->end()).size(), family->size()) << "distinct clips";
    }
    EXPECT_EQ(shipped->MainMusicChordTimeInterval, 10.0f);
    EXPECT_EQ(shipped->MainMusicFadeoutTime, 6.0f);
    EXPECT_EQ(shipped->MainMusicVolume, 1.0f);
    // Asked again because the lookups in the loop above can log errors of their own, after the
    // first look at the log.
    EXPECT_EQ(t.log.ErrorCount(), 0);
}

} // namespace
