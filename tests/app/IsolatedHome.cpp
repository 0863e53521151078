// Every test of the game runs with HOME and XDG_DATA_HOME pointing at a
// temporary directory of its own, so that a run given no --data-dir still
// keeps away from the developer's real saved progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

class IsolatedHome : public ::testing::Environment {
public:
    void SetUp() override {
        m_home = std::filesystem::temp_directory_path() / ("pelmora_home_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home / "data");
        ::setenv("HOME", m_home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

private:
    std::filesystem::path m_home;
};

[[maybe_unused]] ::testing::Environment* const kIsolatedHome = ::testing::AddGlobalTestEnvironment(new IsolatedHome);

} // namespace
