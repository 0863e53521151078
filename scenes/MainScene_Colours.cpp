// The puzzle scene's part: the sky and the model's colour as the puzzle progresses.
#include "scenes/MainSceneParts.h"

namespace scenes {

void BuildColours(eng::Scene&, MainSceneParts&) {}

} // namespace scenes
