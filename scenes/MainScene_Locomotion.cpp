// The puzzle scene's part: grab glide, two-hand zoom and turn, holding the finished model.
#include "scenes/MainSceneParts.h"

namespace scenes {

void BuildLocomotion(eng::Scene&, MainSceneParts&) {}

} // namespace scenes
