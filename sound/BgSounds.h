#pragma once
namespace Vorn::Sound {

// The ambient sound of a puzzle scene; values as stored.
enum class BgSounds : int { City = 0, Nature = 1, Underwater = 2, Park = 3, Lake = 4, AmbiPark = 5 };

} // namespace Vorn::Sound
