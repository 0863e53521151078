#pragma once
// The one place that decides which folder the game's authored assets are
// read from. In order:
//   1. `chosen`, when not empty: the --assets flag of the game;
//   2. the PELMORA_ASSETS environment variable, when set and not empty
//      (ctest sets it for every test);
//   3. the assets folder of the source tree the program was built from,
//      compiled in.
// The folder is named, not checked: a caller that needs it to exist says so
// in its own error message.
#include <filesystem>

namespace eng {

std::filesystem::path AssetRoot(const std::filesystem::path& chosen = {});

} // namespace eng
