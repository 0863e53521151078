#include "app/Frontends.h"

#include "app/Game.h"
#include "engine/base/Log.h"

namespace app {

int RunWindowed(Game& game, const Options& options) {
    eng::Log::Warning("This build has no window yet; running the scene headless for " + std::to_string(options.frames) +
                      " frames");
    return game.RunHeadless(options.frames);
}

int RunScreenshot(Game&, const Options& options) {
    eng::Log::Error("This build cannot render pictures yet: " + options.screenshot + " not written");
    return 1;
}

} // namespace app
