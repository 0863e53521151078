// "Credits": the game's own credits, one page after another straight ahead
// of the player, each fading in, staying and fading out; after the last the
// scene goes back to the menu. Seeing them is recorded at once.
#include "blackboard/CallOn.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Scene.h"
#include "engine/xr/DesktopXrBackend.h"
#include "menu/Menu_CreditsSceneManager.h"
#include "menu/SO_Credits.h"
#include "menu/UI_FadeCredits.h"
#include "scenes/HandPanel.h"
#include "scenes/InterfaceScenes.h"
#include "scenes/SceneAssets.h"
#include "sound/Sound_CreditsSound.h"

namespace scenes {

void BuildCreditsScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view) {
    auto& inputReader = AddInputReader(scene, Find(assets, asset::Input));
    auto& manager = scene.CreateObject("Credits manager").Add<Vorn::Menu::Menu_CreditsSceneManager>();
    const InterfaceRig rig = BuildInterfaceRig(scene, view);
    eng::AddCarriedOnSky(scene, eng::MakeSkyMaterial({0.02f, 0.02f, 0.05f, 1}, {0.12f, 0.1f, 0.22f, 1},
                                                     {0.03f, 0.05f, 0.14f, 1}, "Credits sky"));
    BuildHandPanel(scene, assets, {rig.head, rig.leftHand, rig.rightHand, inputReader, nullptr, true});

    const Vorn::UI::SO_Credits* credits = Find(assets, asset::Credits);
    eng::GameObject& root = scene.CreateObject("Credits");
    root.SetPosition({0, eng::kDesktopEyeHeight + 0.2f, kInterfaceDistance});
    if (!credits || credits->pages.empty()) {
        // Nothing to show: straight back to the menu rather than a blank scene.
        eng::Log::Error("The credits have no pages; back to the menu");
        manager.LoadMainMenu();
        return;
    }
    std::vector<Vorn::UI::UI_FadeCredits*> pages;
    for (std::size_t i = 0; i < credits->pages.size(); ++i) {
        const Vorn::UI::SO_Credits::Page& content = credits->pages[i];
        eng::GameObject& page = root.AddChild("Page " + std::to_string(i + 1));
        std::vector<eng::Ref<eng::TextMesh>> texts;
        auto line = [&](const std::string& words, float y, float size) {
            eng::GameObject& o = page.AddChild("line");
            o.SetLocalPosition({0, y, 0});
            texts.push_back(&o.Add<eng::TextMesh>([&](eng::TextMesh& t) {
                t.text = words;
                t.characterSize = size;
                t.color = {1, 1, 1, 0};
            }));
        };
        line(content.Heading(), 0.45f, 0.09f);
        for (std::size_t l = 0; l < content.lines.size(); ++l) line(content.lines[l], 0.2f - 0.12f * float(l), 0.05f);
        pages.push_back(&page.Add<Vorn::UI::UI_FadeCredits>([&](Vorn::UI::UI_FadeCredits& f) {
            f._textsToFade = texts;
            f._fadeTime = 1;
            f._creditsLengh = 4;
        }));
        if (i > 0) page.SetActive(false);
    }
    // Each page brings on the next as it goes; the last goes back to the menu.
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        eng::Ref<eng::GameObject> next(&pages[i + 1]->Owner());
        eng::Ref<eng::GameObject> self(&pages[i]->Owner());
        pages[i]->_onCompleteFadeOut = {[self, next] {
            if (auto* o = self.get()) o->SetActive(false);
            if (auto* o = next.get()) o->SetActive(true);
        }};
    }
    // The park heard behind the credits fades in as they start and out with
    // the last page.
    eng::GameObject& ambience = scene.CreateObject("Credits sound");
    ambience.Add<eng::AudioSource>([&](eng::AudioSource& s) {
        s.playOnAwake = false;
        s.outputAudioMixerGroup = Find(assets, asset::DefaultGroup);
    });
    auto& sound = ambience.Add<Vorn::Sound::Sound_CreditsSound>([&](Vorn::Sound::Sound_CreditsSound& c) {
        c._sound = Find(assets, asset::SceneObjectSounds);
        c._fadeTime = 1; // as long as a page's fade, so it is silent as the menu comes
    });
    auto& last = *pages.back();
    last._onStartFadeOut = {CallOn<&Vorn::Sound::Sound_CreditsSound::FadeOutSound>(sound)};
    last._onCompleteFadeOut = {CallOn<&Vorn::Menu::Menu_CreditsSceneManager::LoadMainMenu>(manager)};
}

} // namespace scenes
