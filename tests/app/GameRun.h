#pragma once
// Runs the whole program in the test's own process, as a player's command
// line would, with stdout, stderr and the log captured. Saved progress goes
// to the data directory the caller names, added as --data-dir unless the
// arguments carry one, so a run cannot reach a real home directory. (As a
// second guard, IsolatedHome.cpp points HOME and XDG_DATA_HOME at a temporary
// directory for the whole test program.)
#include "app/Game.h"
#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {

struct GameRun {
    int status = -1;
    std::string out; // stdout, then stderr, then one line per log entry
};

inline GameRun RunGame(std::vector<std::string> args, const std::filesystem::path& dataDir) {
    if (std::find(args.begin(), args.end(), "--data-dir") == args.end()) {
        args.push_back("--data-dir");
        args.push_back(dataDir.string());
    }
    eng::RecordingLogSink log;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GameRun run;
    run.status = app::Main(args);
    run.out = testing::internal::GetCapturedStdout();
    run.out += testing::internal::GetCapturedStderr();
    for (const eng::LogEntry& entry : log.Entries()) run.out += entry.text + "\n";
    return run;
}

// The lines of `out` that begin with `prefix`.
inline std::vector<std::string> Lines(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

} // namespace app_test
