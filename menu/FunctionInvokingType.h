#pragma once
#include <cstdint>

namespace Vorn::Menu {

// When a timed interface action starts: after its own timer, only when its
// function is called, or at once. Values as stored.
enum class FunctionInvokingType : std::int32_t { WaitForTimer = 0, InvokeFunction = 1, Imediately = 2 };

} // namespace Vorn::Menu
