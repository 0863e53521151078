// The puzzle scene's part: the end sequence, the fireworks and the scene's placement helpers.
#include "scenes/MainSceneParts.h"

namespace scenes {

void BuildCelebration(eng::Scene&, MainSceneParts&) {}

} // namespace scenes
