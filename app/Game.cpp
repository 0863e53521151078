#include "app/Game.h"

#include "app/Frontends.h"
#include "app/SessionPlayer.h"
#include "content/ContentCheck.h"
#include "engine/assets/AssetRoot.h"
#include "engine/base/Language.h"
#include "engine/base/Log.h"
#include "engine/mesh/ModelLoader.h"
#include "engine/mesh/Weld.h"
#include "engine/xr/ScriptedXrBackend.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/Mesh_ModelFraming.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>

#ifndef PELMORA_VERSION
#define PELMORA_VERSION "0.0.0"
#endif

namespace app {
namespace {
constexpr float kHeadlessFrameTime = 1.0f / 90.0f;
} // namespace

Game::Game(Options options) : m_options(std::move(options)) {}

Game::~Game() {
    // Quitting waits for the last save to reach the disk; a save that cannot
    // is the player's progress lost, and says so.
    if (m_store && !m_store->Flush())
        eng::Log::Error("The latest progress could not be saved; it is lost when the game closes");
    eng::SetPersistentStore(nullptr);
}

bool Game::Init() {
    m_world.GetRandom().Seed(m_options.seed);
    eng::ForceLanguage(m_options.language.empty() ? std::nullopt : eng::ParseLanguage(m_options.language));
    if (m_options.headless) {
        m_world.GetClock().SetFixedFrameTime(kHeadlessFrameTime);
        m_world.GetClock().SetPhysicsStepTime(kHeadlessFrameTime);
        // No headset: both hands are present and idle, as on a desk.
        m_world.SetInputBackend(std::make_unique<eng::ScriptedXrBackend>());
    }

    m_assetDir = eng::AssetRoot(m_options.assetDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(m_assetDir, ec)) {
        eng::Log::Error("Asset folder not found: " + m_assetDir.string() + " (set --assets DIR or PELMORA_ASSETS)");
        return false;
    }
    scenes::RegisterAssetTypes(m_assets);
    const int loadErrors = m_assets.LoadDirectory(m_assetDir);
    // Content the game needs and cannot use stops it here, before anything
    // is written, rather than as a missing piece in the middle of play.
    if (const auto faults = content::ContentFaults(m_assets, m_assetDir, loadErrors); !faults.empty()) {
        for (const std::string& fault : faults) eng::Log::Error(fault);
        eng::Log::Error("The game cannot start: " + std::to_string(faults.size()) + " fault(s) in the content under " +
                        m_assetDir.string() + " (--validate-content shows the whole report)");
        return false;
    }

    scenes::RegisterScenes(m_world, m_assets, {m_options.fov});
    // --pack: the menu opens on that pack (kept within the packs by the menu).
    if (m_options.pack >= 0)
        if (auto* currentPack = scenes::Find(m_assets, scenes::asset::CurrentPack))
            currentPack->RuntimeValue = m_options.pack;
    if (!ChoosePuzzle()) return false;
    if (!m_world.HasScene(m_options.scene)) {
        eng::Log::Error("Scene not found: " + m_options.scene);
        return false;
    }

    // A window opens its audio device once it is up (RunWindowed).
    if (m_options.headless && !m_audio.Open(m_options, m_assets)) return false;

    // Last: nothing is created on disk for a run that cannot start.
    const std::filesystem::path dataDir =
        m_options.dataDir.empty() ? eng::DefaultDataDirectory() : std::filesystem::path(m_options.dataDir);
    m_store = eng::OpenPersistentStore(dataDir);
    eng::SetPersistentStore(m_store.get());
    return true;
}

bool Game::ChoosePuzzle() {
    // A plain start begins at the loading screen (the scene option's
    // default, "Load"), which goes on to the menu; only a model or an object
    // named on the command line starts on a puzzle.
    if (m_options.model.empty() && m_options.object.empty()) return true;
    using Vorn::Menu::SO_SceneObject;
    using Vorn::Menu::SO_SceneStarter;
    SO_SceneObject* object = nullptr;
    if (!m_options.model.empty()) {
        eng::ModelLoadResult loaded = eng::LoadModel(m_options.model);
        if (!loaded.mesh) {
            eng::Log::Error(loaded.error);
            return false;
        }
        for (const std::string& w : loaded.warnings) eng::Log::Warning(w);
        // Sized before welding: the weld's distance is in metres.
        const Vorn::MeshScene::PlaySpaceFit fit = Vorn::MeshScene::FitModelToPlaySpace(*loaded.mesh);
        std::printf("model scale: %.6g (bounds %.4g m -> %.4g m)\n", double(fit.scale), double(fit.sizeBefore),
                    double(fit.sizeAfter));
        // A file straight from a modelling program repeats positions per face.
        std::vector<std::string> warnings;
        eng::PrepareGameModel(*loaded.mesh, warnings);
        for (const std::string& w : warnings) eng::Log::Warning(m_options.model + ": " + w);
        if (loaded.mesh->TriangleCount() == 0) {
            eng::Log::Error(m_options.model + ": no triangle left to play");
            return false;
        }
        object = &m_assets.Create<SO_SceneObject>("model from the command line", [&](SO_SceneObject& o) {
            o.ObjectName = std::filesystem::path(m_options.model).stem().string();
            o.MeshObject = std::make_shared<eng::Mesh>(std::move(*loaded.mesh));
            o.HelpMesh = o.MeshObject; // the finished model is its own hint
            o.SkyColor = {0.45f, 0.62f, 0.86f, 1};
            o.EndSkyColor = {0.25f, 0.45f, 0.8f, 1};
            o.GroundColor = {0.28f, 0.3f, 0.36f, 1};
            o.MeshColor = {0.95f, 0.6f, 0.3f, 1};
            o.MeshStartColor = {0.85f, 0.82f, 0.78f, 1};
        });
    } else {
        std::vector<std::string> names;
        for (const SO_SceneObject* o : m_assets.FindAll<SO_SceneObject>()) names.push_back(o->Name());
        std::string unknown;
        m_options.object = ResolveObjectName(m_options.object, names, unknown);
        if (m_options.object.empty()) {
            eng::Log::Error(unknown);
            return false;
        }
        object = m_assets.Find<SO_SceneObject>(m_options.object);
        if (!object) return false; // the database has logged it
        if (!object->MeshObject) {
            eng::Log::Error("Object " + m_options.object + " has no model to play");
            return false;
        }
    }
    auto* starter = m_assets.Find<SO_SceneStarter>("SceneStarter");
    if (!starter) starter = &m_assets.Create<SO_SceneStarter>("SceneStarter");
    starter->SceneObject = object;
    starter->IsTutorial = false;
    if (!m_options.sceneGiven) m_options.scene = "Main";
    return true;
}

int Game::RunHeadless(int frames) {
    m_world.LoadScene(m_options.scene);
    for (int i = 0; i < frames && !m_world.QuitRequested(); ++i) m_world.Step(kHeadlessFrameTime);
    // The scene the run ended in: "Load" hands over to the menu and goes.
    const std::vector<eng::Scene*> loaded = m_world.LoadedScenes();
    const std::string last = loaded.empty() ? m_options.scene : loaded.back()->Name();
    std::printf("ran %d frames of scene %s\n", static_cast<int>(m_world.GetClock().FrameCount()), last.c_str());
    return 0;
}

namespace {

// A picture goes into a folder that is there; checked before the run, so
// that a run that cannot keep its picture does not start.
std::string PictureFolderFault(const std::string& flag, const std::string& file) {
    if (file.empty()) return {};
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return flag + ": " + file + " is a folder";
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
        return flag + ": the folder " + folder.string() + " does not exist";
    return {};
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "pelmora: %s (pelmora --help lists the options)\n", message.c_str());
    return 2;
}

} // namespace

int Main(const std::vector<std::string>& args) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) return UsageError(parsed.error);
    const Options& o = parsed.options;
    if (o.help) {
        std::printf("%s", Usage().c_str());
        return 0;
    }
    if (o.version) {
        std::printf("pelmora %s\n", PELMORA_VERSION);
        return 0;
    }
    if (o.validateContent) {
        return content::ValidateContent(eng::AssetRoot(o.assetDir), std::cout) == 0 ? 0 : 1;
    }
    for (const auto& [flag, file] : {std::pair{"--screenshot", o.screenshot}, std::pair{"--gallery", o.gallery},
                                     std::pair{"--audio-out", o.audioOut}})
        if (const std::string fault = PictureFolderFault(flag, file); !fault.empty()) return UsageError(fault);

    Game game(o);
    if (!game.Init()) return 1;
    const int status = [&] {
        if (!o.gallery.empty()) return RunGallery(game, game.GetOptions());
        if (!o.moment.empty() && o.moment != kPanelMoment) return RunMomentPicture(game, game.GetOptions());
        if (!o.screenshot.empty() && o.autoplay) return RunAutoplayScreenshot(game, game.GetOptions());
        if (!o.screenshot.empty()) return RunScreenshot(game, game.GetOptions());
        if (o.autoplay && o.session > 0) return RunSession(game, game.GetOptions());
        if (o.autoplay) return RunAutoplay(game, game.GetOptions());
        if (!o.headless) return RunWindowed(game, game.GetOptions());
        return game.RunHeadless(o.frames);
    }();
    // A recording that cannot be kept fails the run, whatever the run did.
    if (!game.Audio().Finish()) return status != 0 ? status : 1;
    return status;
}

} // namespace app
