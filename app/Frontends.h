#pragma once
// The ways the game meets a person: a desktop window with emulated
// controllers, and offscreen pictures. Both drive the Game's world.
#include "app/CommandLine.h"
#include "engine/render/gl/Renderer.h"

#include <string>

namespace eng {
class World;
}

namespace app {

class Game;

// The renderer's settings for this run: the font shipped with the game's
// assets, when it is there.
eng::RendererSettings RendererSettingsFor(const Game& game);

// Opens the window and plays until it is closed. Returns the exit status.
int RunWindowed(Game& game, const Options& options);
// Plays `options.seconds` of fixed-step frames headless, renders the
// player's view offscreen and writes it to `options.screenshot` as a PNG.
int RunScreenshot(Game& game, const Options& options);
// What RunScreenshot does before it renders: devices of a headless run that
// nobody has placed go to a standing player's eye height and rest pose, the
// scene loads and `options.seconds` (at least one frame) of fixed frames
// play. The player's view is then the main camera's.
void PlayToPicture(Game& game, const Options& options);
// Headless: the scripted player solves the loaded puzzle; prints one line per
// completed face and a summary. 0 when the puzzle was completed in time.
int RunAutoplay(Game& game, const Options& options);
// Headless: every puzzle object complete, in its final colour, in a labelled
// grid, written to `options.gallery` as a PNG.
int RunGallery(Game& game, const Options& options);
// Headless, scripted controllers: presses the menu button, lets the hand
// panel open and points the right controller at its `button` (an object of
// the panel named so), then plays a second. False when no hand panel is
// loaded.
bool OpenHandPanelForPicture(eng::World& world, const std::string& button);
// Headless: the scripted player plays `options.seconds` (or to the end of the
// puzzle), then the player's view is written to `options.screenshot`.
int RunAutoplayScreenshot(Game& game, const Options& options);
// Headless: the scripted player solves the puzzle (twice when the moment
// needs a repeat completion) and the player's view `options.moment` after
// the completion is written to `options.screenshot` (see app/Gallery.cpp).
int RunMomentPicture(Game& game, const Options& options);

} // namespace app
