// The hand panel in the real "MainMenu", on the authored assets and a store
// in memory, driven through the simulated controllers only: the left menu
// button opens it, the right controller's ray points and its trigger presses.
#include "core/Core_SaveData.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/ControllerVisual.h"
#include "engine/render/LineRenderer.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/Menu_ControllerHandler.h"
#include "menu/Menu_HandPannelHandler.h"
#include "menu/SO_SceneStarter.h"
#include "menu/UI_HandMenuButtons.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "sound/MusicOptions.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace {

using eng::XrButton;
using eng::XrNode;
using Vorn::Core::Core_SaveData;
using Vorn::Menu::Menu_HandPannelHandler;

// The head's place, from which the right controller's is derived: adding (0.2, -0.3, 0.1) puts it
// at (0.2, 1.3, 0.1).
const glm::vec3 kEyes{0, 1.6f, 0};

// The real menu with its store, assets and world. Members are destroyed in reverse order, so the
// store and the assets, declared first, outlive the world that uses them.
struct PanelScene {
    eng::MemoryKeyValueStore store;
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    std::vector<std::string> loaded;
    Vorn::Menu::SO_SceneStarter* starter = nullptr;

    // The order matters: the store is set before any save data is written, asset types are
    // registered before the directory is read, and the scenes and the load listener are in place
    // before the menu loads.
    explicit PanelScene(bool tutorialDone = true) {
        eng::SetPersistentStore(&store);
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        starter = scenes::Find(assets, scenes::asset::SceneStarter);
        scenes::RegisterScenes(t.world, assets);
        // An almost empty scene, enough for the menu's jump to the tutorial to have somewhere to
        // land and be recorded.
        t.world.RegisterScene("Tutorial", [](eng::Scene& s) { s.CreateObject("tutorial stand-in"); });
        t.world.SubscribeSceneLoaded([this](eng::Scene& s, eng::LoadMode) { loaded.push_back(s.Name()); });
        // This flag belongs to no object, so a value left by an earlier test in the same process
        // would carry over into this one.
        Vorn::Sound::MusicOptions::IsMuted = false;
        // When this is left out, the menu finds no finished tutorial and moves on to that scene.
        if (tutorialDone) Core_SaveData::SetCompletedTutorial(true);
        t.xr->SetPose(XrNode::Head, {kEyes, {1, 0, 0, 0}});
        // Aimed away before the menu exists, so no button is selected by the controller's starting
        // pose.
        Rest();
        t.world.LoadScene("MainMenu");
        t.Frame(3);
    }
    ~PanelScene() { eng::SetPersistentStore(nullptr); }

    Menu_HandPannelHandler* Panel() const { return t.world.FindObjectOfType<Menu_HandPannelHandler>(); }
    bool IsOpen() const { return Panel() && Panel()->IsOpen(); }
    // Searches depth first, a parent before its children, through all loaded scenes and keeps the
    // first match. Inactive objects are found as well, which the checks on a closed panel rely on.
    // Gives null when nothing has the name.
    eng::GameObject* Find(const std::string& name) const {
        eng::GameObject* found = nullptr;
        for (eng::Scene* scene : t.world.LoadedScenes())
            for (const auto& root : scene->Roots()) {
                // A lambda cannot name itself, so it is handed itself as an argument in order to
                // recurse.
                auto visit = [&](auto& self, eng::GameObject& o) -> void {
                    if (!found && o.Name() == name) found = &o;
                    for (const auto& c : o.Children()) self(self, *c);
                };
                visit(visit, *root);
            }
        return found;
    }
    // Frames run after the release too, so the button is seen as up and the next tap counts as a
    // new press.
    void Tap(XrNode node, XrButton button, int frames = 3) {
        t.xr->SetButton(node, button, true);
        t.Frame(frames);
        t.xr->SetButton(node, button, false);
        t.Frame(frames);
    }
    void MenuButton() { Tap(XrNode::LeftHand, XrButton::Menu); }
    // The right controller low at the side, pointing at the named object.
    void PointAt(const std::string& name) {
        // A failed ASSERT returns from this helper alone, which is why it must be void; the test
        // that called it carries on.
        eng::GameObject* target = Find(name);
        ASSERT_NE(target, nullptr) << name;
        const glm::vec3 from = kEyes + glm::vec3(0.2f, -0.3f, 0.1f);
        // The direction is worked out once, from where the target stands now. A target that moves
        // later is not followed, so let panels finish opening before aiming.
        t.xr->SetPose(XrNode::RightHand,
                      {from, glm::quatLookAtLH(glm::normalize(target->Position() - from), glm::vec3(0, 1, 0))});
        t.Frame(3);
    }
    // Pointing straight down, at nothing.
    void Rest() {
        // Looking down, the usual up vector (0, 1, 0) would be almost parallel to the view and
        // give no usable rotation, so z serves as up.
        t.xr->SetPose(XrNode::RightHand, {kEyes + glm::vec3(0.2f, -0.3f, 0.1f),
                                          glm::quatLookAtLH(glm::vec3(0, -1, 0.01f), glm::vec3(0, 0, 1))});
        t.Frame(2);
    }
    float MusicLevel() const {
        // Kept when the group or its mixer cannot be found; it matches no expected level, so the
        // comparisons with -80 fail.
        float level = 1234;
        if (auto* group = scenes::Find(assets, scenes::asset::MusicGroup); group && group->mixer)
            group->mixer->GetFloat("Music", level);
        return level;
    }
};

TEST(HandPanel, OpensAndClosesOncePerPressAndHidesTheMenuRaysWhileOpen) {
    PanelScene s;
    ASSERT_NE(s.Panel(), nullptr);
    auto pointers = s.t.world.FindObjectsOfType<Vorn::Menu::Menu_ControllerHandler>();
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.Find("Hand panel")->ActiveSelf());

    // Were every held frame to toggle the panel, these 30, an even number, would leave it closed.
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Menu, true);
    s.t.Frame(30); // held: one toggle
    EXPECT_TRUE(s.IsOpen());
    EXPECT_TRUE(s.Find("Hand panel")->ActiveSelf());
    EXPECT_TRUE(s.Panel()->Ray()->visible);
    for (auto* p : pointers) EXPECT_FALSE(p->_lineRend->visible) << "menu rays hide while the panel is open";
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Menu, false);
    s.t.Frame(3);
    EXPECT_TRUE(s.IsOpen());

    s.MenuButton();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(s.Panel()->Ray()->visible);
    // IsOpen turns false at the press, while the object stays active until the shrink is over; 0.2
    // s is twice that length.
    s.t.Seconds(0.2);
    EXPECT_FALSE(s.Find("Hand panel")->ActiveSelf()); // put away after its shrink

    // Reopened during its 0.1 s shrink, it stays open.
    s.MenuButton();
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Menu, true);
    s.t.Frame(2);
    EXPECT_FALSE(s.IsOpen()); // closing: the shrink runs for 9 frames
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Menu, false);
    s.t.Frame(1);
    // This press comes 3 frames after the closing one, well inside the 9 frames of the shrink.
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Menu, true);
    s.t.Frame(2);
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Menu, false);
    // Long enough for the interrupted shrink to have ended, so a hide left over from it would show
    // in the checks below.
    s.t.Seconds(0.5);
    EXPECT_TRUE(s.IsOpen());
    EXPECT_TRUE(s.Find("Hand panel")->ActiveSelf());
}

TEST(HandPanel, ARestingRaySelectsOnceAndMovingToAnotherButtonDeselectsFirstThenSelects) {
    PanelScene s;
    s.MenuButton();
    EXPECT_FALSE(s.Find("LeftHand Controller")->Get<eng::ControllerVisual>()->Enabled()) << "left hand hidden";
    // Opening the panel may have sent impulses of its own; only those of the selection are to be
    // counted.
    s.t.xr->ClearImpulses();
    s.PointAt("Music");
    s.t.Frame(20);
    int selects = 0;
    // Each comparison adds 0 or 1. The 20 frames of resting above give a selection repeated every
    // frame the chance to push the count over one.
    for (const auto& i : s.t.xr->Impulses()) selects += i.node == XrNode::RightHand && i.amplitude == 0.4f;
    EXPECT_EQ(selects, 1);
    auto* music = s.Find("Music")->Get<Vorn::UI::UI_Button_Music>();
    auto* exit = s.Find("Quit")->Get<Vorn::UI::UI_Button_Exit>();
    ASSERT_EQ(s.Panel()->ObjectInRay(), static_cast<IButtonInteraction*>(music));

    eng::GameObject* quit = s.Find("Quit");
    const glm::vec3 from = kEyes + glm::vec3(0.2f, -0.3f, 0.1f);
    // The pose is set here rather than through PointAt, which would run 3 frames and let the
    // moment with nothing selected pass unseen.
    s.t.xr->SetPose(XrNode::RightHand,
                    {from, glm::quatLookAtLH(glm::normalize(quit->Position() - from), glm::vec3(0, 1, 0))});
    std::vector<IButtonInteraction*> inRay;
    for (int i = 0; i < 4; ++i) {
        s.t.Frame();
        // Notes only changes. Were Music still selected after the first frame, it would head the
        // list, so the deselection must come in that very frame and Quit in a later one.
        if (inRay.empty() || inRay.back() != s.Panel()->ObjectInRay()) inRay.push_back(s.Panel()->ObjectInRay());
    }
    EXPECT_EQ(inRay, (std::vector<IButtonInteraction*>{nullptr, exit}));
    EXPECT_FALSE(music->IsInflated());
    EXPECT_TRUE(exit->IsInflated());
    s.MenuButton();
    EXPECT_TRUE(s.Find("LeftHand Controller")->Get<eng::ControllerVisual>()->Enabled());
}

TEST(HandPanel, TheRayFollowsThePlayersScale) {
    PanelScene s;
    scenes::Find(s.assets, scenes::asset::PlayerScale)->RuntimeValue = 2;
    s.MenuButton();
    s.Rest(); // pointing at nothing: the free ray, twice as long
    const eng::LineRenderer* ray = s.Panel()->Ray();
    ASSERT_EQ(ray->positions.size(), 2u);
    // The widths double with the scale: 0.015 and 0.01 at scale 1 become 0.03 and 0.02, and the
    // free length goes from 2 to 4.
    EXPECT_FLOAT_EQ(ray->startWidth, 0.03f);
    EXPECT_FLOAT_EQ(ray->endWidth, 0.02f);
    const eng::GameObject* right = s.Find("RightHand Controller");
    EXPECT_NEAR(glm::distance(ray->positions[1], right->Position()), 4.0f, 1e-3f);
}

TEST(HandPanel, APressNeedsATriggerThatWentDownWhileOpenAndClosingForgetsTheButton) {
    PanelScene s;
    s.MenuButton();
    s.PointAt("Quit");
    auto* exit = s.Find("Quit")->Get<Vorn::UI::UI_Button_Exit>();
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->IsInflated());
    EXPECT_EQ(s.Panel()->ObjectInRay(), static_cast<IButtonInteraction*>(exit));
    s.MenuButton(); // closed while pointing at Quit
    EXPECT_FALSE(exit->IsInflated());
    EXPECT_EQ(s.Panel()->ObjectInRay(), nullptr);

    // The trigger held as the panel opens (and the ray still on Quit) is no press.
    s.t.xr->SetButton(XrNode::RightHand, XrButton::Trigger, true);
    s.t.Frame(3);
    s.MenuButton();
    // Longer than the 0.2 s a quit takes to come through, so a press wrongly accepted would be
    // seen here.
    s.t.Seconds(0.5);
    EXPECT_FALSE(s.t.world.QuitRequested());
    // The release has to be seen for a few frames, or the next press would still be the old one
    // being held.
    s.t.xr->SetButton(XrNode::RightHand, XrButton::Trigger, false);
    s.t.Frame(3);
    s.t.xr->SetButton(XrNode::RightHand, XrButton::Trigger, true); // a fresh press quits, 0.2 s later,
    s.t.Frame(2);
    s.MenuButton(); // even with the panel closed at once
    EXPECT_FALSE(s.IsOpen());
    // Together with the frames already run this passes the 0.2 s delay, which keeps running
    // although the panel is closed.
    s.t.Seconds(0.25);
    EXPECT_TRUE(s.t.world.QuitRequested());
}

TEST(HandPanel, TheMusicButtonStoresMutedAndSilencesTheMusicAndBackAcrossSceneLoads) {
    PanelScene s;
    // Read before muting, since the test ends by asking for exactly this level again.
    const float level = s.MusicLevel();
    EXPECT_GT(level, eng::kSilenceDb);
    s.MenuButton();
    s.PointAt("Music");
    s.Tap(XrNode::RightHand, XrButton::Trigger);
    EXPECT_TRUE(Core_SaveData::GetIsMuted());
    EXPECT_EQ(s.store.GetInt("Muted", -1), 1);
    EXPECT_EQ(s.MusicLevel(), -80);
    EXPECT_TRUE(s.Find("Muted")->ActiveSelf());
    EXPECT_FALSE(s.Find("Unmuted")->ActiveSelf());

    s.t.world.LoadScene("MainMenu"); // a new scene reads the muted level: it stays muted
    s.t.Frame(3);
    EXPECT_EQ(s.MusicLevel(), -80);
    // The reload brought a new panel, closed and with nothing selected, so it is opened and aimed
    // at anew.
    s.MenuButton();
    s.PointAt("Music");
    // Checked before the press: the new button must take its icon from the stored state and not
    // start as unmuted.
    EXPECT_TRUE(s.Find("Muted")->ActiveSelf());
    s.Tap(XrNode::RightHand, XrButton::Trigger);
    EXPECT_EQ(s.store.GetInt("Muted", -1), 0);
    EXPECT_EQ(s.MusicLevel(), level); // the player's level, not -80 again
    EXPECT_TRUE(s.Find("Unmuted")->ActiveSelf());
}

TEST(HandPanel, ClearDataThenConfirmEmptiesTheStoreAndTheMenuStartsTheTutorial) {
    PanelScene s;
    // Gives the wipe something to remove beyond the tutorial record: a puzzle entry under its own
    // key and the credits flag.
    Core_SaveData::SetCurrentPuzzle("starter", 4);
    Core_SaveData::SetHasSeenCredits(true);
    s.MenuButton();
    s.PointAt("More");
    s.Tap(XrNode::RightHand, XrButton::Trigger);
    // The panel behind More grows as it opens; aiming waits until its buttons are at their final
    // places.
    s.t.Seconds(0.4);
    s.PointAt("Erase progress");
    s.Tap(XrNode::RightHand, XrButton::Trigger);
    EXPECT_FALSE(s.Find("Erase progress")->ActiveSelf());
    EXPECT_TRUE(s.Find("Confirm erase")->ActiveSelf());
    EXPECT_TRUE(s.store.HasKey("CompletedTutorial")); // nothing wiped yet

    s.t.Seconds(0.6); // the confirmation pops in under the ray
    // Drops the load made by the constructor, so the list holds just what the confirmation causes.
    s.loaded.clear();
    s.Tap(XrNode::RightHand, XrButton::Trigger, 2);
    s.t.Frame(3);
    EXPECT_FALSE(s.store.HasKey("starter"));
    EXPECT_FALSE(s.store.HasKey("HasSeenCredits"));
    // A fatal check, because the two lines after it index the list.
    ASSERT_GE(s.loaded.size(), 2u);
    EXPECT_EQ(s.loaded[0], "MainMenu");
    EXPECT_EQ(s.loaded[1], "Tutorial"); // as on a first launch
    EXPECT_TRUE(s.starter->IsTutorial);
}

TEST(HandPanel, PointingAwayFromTheConfirmationPutsClearDataBackAndWipesNothing) {
    PanelScene s;
    s.MenuButton();
    s.PointAt("More");
    s.Tap(XrNode::RightHand, XrButton::Trigger);
    s.t.Seconds(0.4);
    s.PointAt("Erase progress");
    s.Tap(XrNode::RightHand, XrButton::Trigger);
    s.t.Seconds(0.6);
    // The confirmation has to be selected first, since it is the ray leaving it that brings the
    // first button back.
    s.PointAt("Confirm erase"); // selected under the ray
    s.Rest();
    EXPECT_FALSE(s.Find("Confirm erase")->ActiveSelf());
    EXPECT_TRUE(s.Find("Erase progress")->ActiveSelf());
    EXPECT_TRUE(Core_SaveData::GetCompletedTutorial());
}

} // namespace
