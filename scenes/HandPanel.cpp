/*
 * Assembles a panel of buttons with its background, legend, border, pointing ray and handler, laid
 * out on a grid of three columns and three rows. Small helpers place and draw the pieces, and
 * BuildHandPanel wires the components to one another by reference. The order there matters: the
 * legend and border exist before the components that take their addresses, and the handler before
 * the second row, whose buttons point back to it. Nothing here runs again once the panel is built,
 * except the two callbacks by which the erase and confirm buttons switch each other on.
 */
#include "scenes/HandPanel.h"

#include "blackboard/ValueVariables.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "engine/scene/Collider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneRaycast.h"
#include "menu/Menu_HandPannelHandler.h"
#include "menu/Menu_ObjectSceneStarter.h"
#include "menu/UI_HandMenuBoarderHandler.h"
#include "menu/UI_HandMenuButtons.h"
#include "menu/UI_LocalizeText.h"
#include "menu/UI_MenuLegendHandler.h"
#include "scenes/SceneAssets.h"
#include "sound/Sound_GetInitialMusicVolume.h"
#include "sound/Sound_HandMenuSoundPlayer.h"

#include <glm/gtc/quaternion.hpp>

namespace scenes {
namespace {

using namespace Vorn::UI;
using Vorn::Menu::Menu_HandPannelHandler;

// Distance between the centres of neighbouring buttons; with buttons 0.08 wide it leaves a gap of
// 0.02.
constexpr float kSpacing = 0.1f;
constexpr float kButtonSize = 0.08f;
const glm::vec4 kBubble{0.12f, 0.16f, 0.24f, 0.85f};

// Columns count from the left and rows from the top, with cell (1, 1) at the panel's origin.
// Cell(2, 0) gives x = (2 - 1) * 0.1 = 0.1 and y = (1 - 0) * 0.1 = 0.1, the top right corner.
glm::vec3 Cell(int column, int row) { return {(column - 1) * kSpacing, (1 - row) * kSpacing, 0}; }

// A round button: a bubble, a box the ray can hit, and its icon.
eng::GameObject& Button(eng::GameObject& parent, const char* name, glm::vec3 at) {
    eng::GameObject& b = parent.AddChild(name);
    b.SetLocalPosition(at);
    // Must be the layer named in the handler's _rayMask below; a button on another layer would
    // fall outside that mask.
    b.SetLayer(kPanelLayer);
    b.Add<eng::WorldImage>([](eng::WorldImage& i) {
        i.sprite = eng::Sprite::Circle;
        i.size = glm::vec2(kButtonSize);
        i.color = kBubble;
    });
    eng::Collider::AddBox(b, {kButtonSize / 2, kButtonSize / 2, 0.01f}, false);
    return b;
}

// Returns the text so that a caller can recolour it, as the help and confirm buttons do. The small
// negative z puts the glyph on the viewer's side of the bubble.
eng::TextMesh& Glyph(eng::GameObject& button, const char* glyph, float size = 0.035f, glm::vec2 offset = {0, 0}) {
    eng::GameObject& icon = button.AddChild(std::string("icon ") + glyph);
    icon.SetLocalPosition({offset.x, offset.y, -0.002f});
    return icon.Add<eng::TextMesh>([&](eng::TextMesh& t) {
        t.text = glyph;
        t.characterSize = size;
    });
}

eng::WorldImage& Shape(eng::GameObject& parent, const char* name, eng::Sprite sprite, glm::vec2 size, glm::vec3 at,
                       float degrees = 0, glm::vec4 color = glm::vec4(1)) {
    eng::GameObject& o = parent.AddChild(name);
    // Every shape is pulled 0.002 towards the viewer on top of the depth asked for. An icon given
    // z 0 ends at -0.002, in front of its bubble, while a background given 0.004 ends at 0.002,
    // still behind the buttons.
    o.SetLocalPosition(at + glm::vec3(0, 0, -0.002f));
    o.SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    return o.Add<eng::WorldImage>([&](eng::WorldImage& i) {
        i.sprite = sprite;
        i.size = size;
        i.color = color;
    });
}

// A note: its head and stem; the muted picture crosses it out.
eng::GameObject& NotePicture(eng::GameObject& button, const char* name, bool crossed) {
    eng::GameObject& p = button.AddChild(name);
    Shape(p, "head", eng::Sprite::Circle, {0.022f, 0.018f}, {-0.006f, -0.012f, 0});
    // The stem is centred at y 0.006 and is 0.036 tall, so it runs from -0.012, the height of the
    // head's centre, up to 0.024, where the flag meets it.
    Shape(p, "stem", eng::Sprite::Square, {0.005f, 0.036f}, {0.0035f, 0.006f, 0});
    Shape(p, "flag", eng::Sprite::Square, {0.012f, 0.005f}, {0.009f, 0.022f, 0}, -30);
    // The extra -0.001 keeps the cross in front of the note it strikes out.
    if (crossed) Shape(p, "cross", eng::Sprite::Square, {0.006f, 0.06f}, {0, 0, -0.001f}, 45, {1, 0.4f, 0.35f, 1});
    return p;
}

} // namespace

Menu_HandPannelHandler& BuildHandPanel(eng::Scene& scene, eng::AssetDatabase& assets, const HandPanelLinks& links) {
    Vorn::Core::SO_Input* input = Find(assets, asset::Input);
    FloatVariable* playerScale = Find(assets, asset::PlayerScale);
    Vorn::Menu::SO_SceneStarter* starter = Find(assets, asset::SceneStarter);
    GameEvent* startMenuScene = Find(assets, asset::StartMenuScene);
    eng::AudioMixerGroup* musicGroup = Find(assets, asset::MusicGroup);

    // The target is a child of the head and so moves with it, while the panel is an object of its
    // own in the scene. The handler receives both.
    eng::GameObject& target = links.head.AddChild("Hand panel target");
    target.SetLocalPosition({-0.04f, -0.02f, 0.7f});

    eng::GameObject& panel = scene.CreateObject("Hand panel");
    Shape(panel, "background", eng::Sprite::RoundedSquare, {0.34f, 0.42f}, {0, -0.04f, 0.004f}, 0,
          {0.03f, 0.04f, 0.07f, 0.6f})
        .ringThickness = 0.12f;

    // The legend, under the buttons.
    eng::GameObject& legendObject = panel.AddChild("Legend");
    legendObject.SetLocalPosition({0, -0.22f, -0.002f});
    auto& legendText = legendObject.Add<eng::TextMesh>([](eng::TextMesh& t) { t.characterSize = 0.014f; });
    auto& legend =
        legendObject.Add<UI_MenuLegendHandler>([&](UI_MenuLegendHandler& l) { l._textObject = &legendText; });

    // The border through its corners.
    eng::GameObject& borderObject = panel.AddChild("Border");
    std::vector<eng::Ref<eng::GameObject>> corners;
    // Half the border's size, 0.005 less on each side than half of the 0.34 by 0.42 background.
    // The corners share the background's -0.04 shift in y, so the border stays evenly inside it.
    const glm::vec2 half{0.165f, 0.205f};
    // The first corner comes again at the end, so the five points make a closed outline of four
    // sides.
    for (glm::vec2 c : {glm::vec2(-1, 1), glm::vec2(1, 1), glm::vec2(1, -1), glm::vec2(-1, -1), glm::vec2(-1, 1)}) {
        eng::GameObject& corner = borderObject.AddChild("corner");
        corner.SetLocalPosition({c.x * half.x, c.y * half.y - 0.04f, 0});
        corners.push_back(&corner);
    }
    borderObject.Add<eng::LineRenderer>([&](eng::LineRenderer& l) {
        l.useWorldSpace = false;
        // The line gets as many points as there are corner objects; a corner added to the loop
        // above is counted here without further change.
        l.SetPositionCount(corners.size());
        l.color = {0.7f, 0.85f, 1, 0.8f};
    });
    auto& border = borderObject.Add<UI_HandMenuBoarderHandler>([&](UI_HandMenuBoarderHandler& b) {
        b._playerScale = playerScale;
        b._lineWidth = Find(assets, asset::LineWidth);
        b._cornerSpheres = corners;
    });

    // The ray, its sounds and the handler hang under a separate object rather than under the
    // panel, so switching the panel object off does not reach them.
    eng::GameObject& ray = scene.CreateObject("Hand panel ray");
    ray.Add<eng::LineRenderer>([](eng::LineRenderer& l) { l.color = {1, 1, 1, 0.8f}; });
    auto& sounds = ray.AddChild("Hand panel sounds").Add<Vorn::Sound::Sound_HandMenuSoundPlayer>([&](auto& s) {
        s._sounds = Find(assets, asset::UiSounds);
    });
    sounds.Owner().Add<eng::AudioSource>();
    auto& handler = ray.Add<Menu_HandPannelHandler>([&](Menu_HandPannelHandler& h) {
        h._panel = &panel;
        h._panelTarget = &target;
        h._leftControllerTransform = &links.leftHand;
        h._rightControllerTransform = &links.rightHand;
        h._sounds = &sounds;
        h._input = input;
        h._playerScale = playerScale;
        h._uiBorderLine = &border;
        h._inputHandler = &links.inputReader;
        h._rayMask = eng::LayerMask({kPanelLayer});
    });
    if (links.readsMusicLevel)
        ray.Add<Vorn::Sound::Sound_GetInitialMusicVolume>([&](auto& m) { m._mixerGroup = musicGroup; });

    // Gives a button the shared legend and its localized name. It is called right after the
    // button's own fields are filled, and captures locals by reference, so it must not be kept
    // beyond this function.
    auto named = [&](UI_HandMenuButton& b, const auto& text) {
        b._menuLegendHandler = &legend;
        b._buttonName = Find(assets, text);
    };

    // Row 1
    eng::GameObject& back = Button(panel, "Back to the menu", Cell(0, 0));
    // The remainder of i picks the column and the quotient the row: i = 2 gives x = -0.009 and y =
    // -0.009, the lower left tile. Centres 0.018 apart leave 0.004 between tiles of 0.014.
    for (int i = 0; i < 4; ++i)
        Shape(back, "tile", eng::Sprite::RoundedSquare, glm::vec2(0.014f),
              {(i % 2 ? 0.009f : -0.009f), (i / 2 ? -0.009f : 0.009f), 0});
    named(back.Add<UI_Button_ReturnToMenu>([&](UI_Button_ReturnToMenu& b) { b._sceneSettings = starter; }),
          asset::TextReturnToMenu);

    eng::GameObject& music = Button(panel, "Music", Cell(1, 0));
    // Both pictures are built in the same place, and the button is given both.
    eng::GameObject& unmuted = NotePicture(music, "Unmuted", false);
    eng::GameObject& muted = NotePicture(music, "Muted", true);
    named(music.Add<UI_Button_Music>([&](UI_Button_Music& b) {
        b._muteSprite = &muted;
        b._unMuteSprite = &unmuted;
        b._mixerGroup = musicGroup;
    }),
          asset::TextMusic);

    eng::GameObject& help = Button(panel, "Help", Cell(2, 0));
    auto& helpIcon = Shape(help, "icon", eng::Sprite::Circle, glm::vec2(0.03f), {0, 0, 0});
    // The question mark takes the bubble's colour on a white disc, so it looks cut out of the
    // disc.
    Glyph(help, "?", 0.03f).color = kBubble;
    auto& helpBorder = Shape(help, "border", eng::Sprite::Ring, glm::vec2(kButtonSize), {0, 0, -0.001f});
    helpBorder.ringThickness = 0.12f;
    helpBorder.fillMethod = eng::ImageFill::Radial;
    eng::GameObject& solutionTarget = panel.AddChild("Solution model target");
    // Beyond the panel's right edge at 0.17 and the More panel's at 0.26, so what stands at this
    // point is centred clear of both.
    solutionTarget.SetLocalPosition({0.34f, 0, 0.05f});
    named(help.Add<UI_Button_Help>([&](UI_Button_Help& b) {
        b._icon = &helpIcon;
        b._border = &helpBorder;
        b._isHelpEnabled = Find(assets, asset::CanSeeHelp);
        b._InputGetter = &links.inputReader;
        b._sceneStarter = starter;
        b._solutionObjectTarget = &solutionTarget;
        b._hintLerpedTime = Find(assets, asset::HintLerpedTimer);
    }),
          asset::TextHelp);

    // Row 2
    if (links.sceneStarter) {
        // These two buttons need a scene starter. Where the caller passes null, as the credits
        // scene does, neither is made and the second row holds only More.
        eng::GameObject& tutorial = Button(panel, "Tutorial", Cell(0, 1));
        Shape(tutorial, "line", eng::Sprite::Square, {0.034f, 0.004f}, {0, 0, 0}, 30);
        // The line is 0.034 long and turned 30 degrees, so its ends lie at 0.017 * cos 30 = 0.0147
        // across and 0.017 * sin 30 = 0.0085 up. The two dots sit on those ends, slightly in
        // front.
        Shape(tutorial, "vertex a", eng::Sprite::Circle, glm::vec2(0.014f), {-0.015f, -0.0085f, -0.001f});
        Shape(tutorial, "vertex b", eng::Sprite::Circle, glm::vec2(0.014f), {0.015f, 0.0085f, -0.001f});
        named(tutorial.Add<UI_Button_StartTutorial>([&](UI_Button_StartTutorial& b) {
            b._objectSceneStarter = links.sceneStarter;
            b._menu = &handler;
            b._startMenuScene = startMenuScene;
            b._leftHand = &links.leftHand;
            b._rightHand = &links.rightHand;
        }),
              asset::TextTutorial);

        eng::GameObject& credits = Button(panel, "Credits", Cell(1, 1));
        // Written as UTF-8 bytes, so the glyph does not depend on the encoding the source is read
        // in.
        Glyph(credits, "\xC2\xA9", 0.04f); // ©
        named(credits.Add<UI_Button_Credits>([&](UI_Button_Credits& b) {
            b._sceneStarter = links.sceneStarter;
            b._menu = &handler;
            b._startMenuScene = startMenuScene;
            b._leftHand = &links.leftHand;
            b._rightHand = &links.rightHand;
        }),
              asset::TextCredits);
    }

    eng::GameObject& more = Button(panel, "More", Cell(2, 1));
    Glyph(more, "+", 0.045f);
    eng::GameObject& morePanel = panel.AddChild("More panel");
    // The centre comes to x = 0.1 + 0.105 = 0.205. With a width of 0.11 the left edge is at 0.15,
    // just past the More button's right edge at 0.14.
    morePanel.SetLocalPosition(Cell(2, 1) + glm::vec3(kSpacing * 1.05f, 0, 0));
    Shape(morePanel, "background", eng::Sprite::RoundedSquare, {0.11f, 0.11f}, {0, 0, 0.004f}, 0,
          {0.03f, 0.04f, 0.07f, 0.6f});
    eng::GameObject& clear = Button(morePanel, "Erase progress", {0, 0, 0});
    Glyph(clear, "\xC3\x98", 0.04f); // Ø
    // Takes exactly the place of the erase button, so the two are meant to be seen one at a time.
    eng::GameObject& confirm = Button(morePanel, "Confirm erase", {0, 0, 0});
    Glyph(confirm, "!", 0.045f).color = {1, 0.45f, 0.4f, 1};
    eng::GameObject& confirmHint = confirm.AddChild("hint");
    confirmHint.SetLocalPosition({0, -0.065f, -0.002f});
    confirmHint.Add<eng::TextMesh>([](eng::TextMesh& t) {
        t.characterSize = 0.011f;
        t.color = {1, 0.6f, 0.55f, 1};
    });
    confirmHint.Add<UI_LocalizeText>(
        [&](UI_LocalizeText& l) { l._localizedText = Find(assets, asset::TextConfirmHint); });
    // The callbacks run long after this function has returned, so they capture these handles by
    // value and test them before use, in case the object is gone.
    eng::Ref<eng::GameObject> clearRef(&clear), confirmRef(&confirm);
    named(clear.Add<UI_Button_ClearData>([&](UI_Button_ClearData& b) {
        b._onInteract = {[confirmRef] {
            if (auto* o = confirmRef.get()) o->SetActive(true);
        }};
    }),
          asset::TextClearData);
    // Wired without the helper above: it shares the legend but is given no button name here, and
    // carries its own hint text instead.
    confirm.Add<UI_Button_ConfirmFormat>([&](UI_Button_ConfirmFormat& b) {
        b._menuLegendHandler = &legend;
        b._onDeselect = {[clearRef] {
            if (auto* o = clearRef.get()) o->SetActive(true);
        }};
    });
    // The erase button is the one showing at first; its callback turns this one on, and
    // deselecting this one turns the erase button on again.
    confirm.SetActive(false);
    named(more.Add<UI_Button_More>([&](UI_Button_More& b) { b._morePanel = &morePanel; }), asset::TextMore);

    // Row 3
    eng::GameObject& exit = Button(panel, "Quit", Cell(1, 2));
    Glyph(exit, "\xC3\x97", 0.05f); // ×
    named(exit.Add<UI_Button_Exit>(), asset::TextExit);

    // Refers to a component on the ray object, so it is valid only while that object lives.
    return handler;
}

} // namespace scenes
