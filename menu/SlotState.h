#pragma once
#include <cstdint>

namespace Vorn::Menu {

// What an object slot shows, from the pack's saved progress: solved, the next
// to solve, not yet reachable, or not initialised. Values as stored.
enum class SlotState : std::int32_t { Complete = 0, NextModel = 1, Locked = 2, none = 3 };

} // namespace Vorn::Menu
