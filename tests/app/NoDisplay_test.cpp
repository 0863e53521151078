// The built game started with no display: the window cannot be seen, so the
// game says so in one line naming the headless ways to run it and exits,
// instead of running invisibly; the headless picture still works.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The game next to this test program in the build tree (build/app/pelmora).
fs::path GameBinary() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "app" / "pelmora";
}

struct GameRun {
    int status = -1; // exit status; -1 when killed or not started
    std::string errors;
    double seconds = 0;
};

// Runs the game with `args` and an environment of our own: no display, and
// home and data folders in `dir`. Killed after `limit` seconds.
GameRun RunGame(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                const testing_support::TempDir& dir, double limit = 20) {
    std::vector<std::string> env = {"HOME=" + dir.Path().string(), "XDG_DATA_HOME=" + (dir / "data").string(),
                                    "XDG_RUNTIME_DIR=", "PATH=/usr/bin:/bin"};
    for (const char* keep : {"PELMORA_ASSETS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    const std::string binary = GameBinary().string();
    std::vector<std::string> argv = {binary};
    argv.insert(argv.end(), args.begin(), args.end());

    int pipeFds[2];
    GameRun run;
    if (pipe(pipeFds) != 0) return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
        close(pipeFds[0]);
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        for (auto& e : env) cenv.push_back(e.data());
        cargv.push_back(nullptr);
        cenv.push_back(nullptr);
        execve(binary.c_str(), cargv.data(), cenv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    for (bool done = false; !done;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        poll(&p, 1, 50);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, std::size_t(n));
        done = waitpid(child, &status, WNOHANG) == child;
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done && run.seconds > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
    }
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.errors.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(NoDisplay, TheWindowedGameSaysSoInOneLineAndExits) {
    ASSERT_TRUE(fs::is_regular_file(GameBinary())) << GameBinary() << " is not built";
    const struct {
        const char* name;
        std::vector<std::string> env;
        const char* reason;
    } cases[] = {
        {"no display variables", {}, "no display"},
        {"SDL's dummy driver", {"SDL_VIDEODRIVER=dummy"}, "\"dummy\" shows no window"},
        {"SDL's offscreen driver", {"SDL_VIDEODRIVER=offscreen"}, "\"offscreen\" shows no window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const GameRun run = RunGame({"--data-dir", (dir / "save").string()}, c.env, dir);
        EXPECT_EQ(run.status, 1) << run.errors;
        // Generous for a sanitizer build on a busy machine; it used to run for ever.
        EXPECT_LT(run.seconds, 10.0);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        for (const char* part : {c.reason, "--headless", "--screenshot", "--autoplay"})
            EXPECT_NE(run.errors.find(part), std::string::npos) << part << " missing from: " << run.errors;
    }
}

TEST(NoDisplay, AHeadlessPictureIsStillTaken) {
    ASSERT_TRUE(fs::is_regular_file(GameBinary())) << GameBinary() << " is not built";
    testing_support::TempDir dir;
    const fs::path picture = dir / "shot.png";
    const GameRun run = RunGame({"--headless", "--screenshot", picture.string(), "--width", "64", "--height", "48",
                                 "--data-dir", (dir / "save").string()},
                                {}, dir);
    EXPECT_EQ(run.status, 0) << run.errors;
    std::error_code ec;
    EXPECT_GT(fs::file_size(picture, ec), 0u) << "no picture written";
}

} // namespace
