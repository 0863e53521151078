/*
 * Picks the asset folder by a fixed order of precedence, without touching the disk.
 */
#include "engine/assets/AssetRoot.h"

#include <cstdlib>

#ifndef PELMORA_ASSET_DIR
// Fallback for builds that define no path; being relative, it depends on the working directory.
#define PELMORA_ASSET_DIR "assets"
#endif

namespace eng {

std::filesystem::path AssetRoot(const std::filesystem::path& chosen) {
    if (!chosen.empty()) return chosen;
    if (const char* env = std::getenv("PELMORA_ASSETS"); env && *env) return env;
    return PELMORA_ASSET_DIR;
}

} // namespace eng
