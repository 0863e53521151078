// The puzzle scene's flow: what follows a completion, and the stage effects.
#include "scenes/MainSceneParts.h"

namespace scenes {

void BuildSceneManager(eng::Scene&, MainSceneParts&) {}

void BuildStageEffects(eng::Scene&, MainSceneParts&) {}

} // namespace scenes
