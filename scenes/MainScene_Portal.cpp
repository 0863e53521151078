// The puzzle scene's part: the portal a newly solved model flies into.
#include "scenes/MainSceneParts.h"

namespace scenes {

void BuildPortal(eng::Scene&, MainSceneParts&) {}

} // namespace scenes
