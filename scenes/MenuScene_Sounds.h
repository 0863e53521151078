#pragma once
namespace eng {
class AssetDatabase;
class Scene;
} // namespace eng

namespace scenes {

// The menu's music, on the object "Menu music": the mute's start-of-scene
// level and the chord logic with its one non-positional source through the
// music group, which the mute silences. The chords fade out when the player
// starts a scene from the menu (startMenuScene). The slots' and arrows'
// sounds are the menu builder's.
void BuildMenuSounds(eng::Scene& scene, eng::AssetDatabase& assets);

} // namespace scenes
