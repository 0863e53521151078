// Which asset folder wins: the flag, then PELMORA_ASSETS, then the source
// tree's folder compiled in.
#include "engine/assets/AssetRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets PELMORA_ASSETS (or clears it) for one test and puts it back after.
class AssetsVariable {
public:
    explicit AssetsVariable(const char* value) {
        if (const char* old = std::getenv("PELMORA_ASSETS")) m_old = old;
        if (value)
            setenv("PELMORA_ASSETS", value, 1);
        else
            unsetenv("PELMORA_ASSETS");
    }
    ~AssetsVariable() {
        if (m_old)
            setenv("PELMORA_ASSETS", m_old->c_str(), 1);
        else
            unsetenv("PELMORA_ASSETS");
    }

private:
    std::optional<std::string> m_old;
};

TEST(AssetRoot, TheFlagThenTheVariableThenTheSourceTree) {
    const std::filesystem::path builtIn = [] {
        AssetsVariable none(nullptr);
        return eng::AssetRoot();
    }();
    EXPECT_TRUE(std::filesystem::is_directory(builtIn / "fonts")) << builtIn;

    struct Case {
        const char* variable;
        const char* flag;
        std::filesystem::path expected;
    } cases[] = {
        {nullptr, "", builtIn},
        {"", "", builtIn}, // set but empty: as if unset
        {"/from/variable", "", "/from/variable"},
        {"/from/variable", "/from/flag", "/from/flag"},
        {nullptr, "/from/flag", "/from/flag"},
    };
    for (const Case& c : cases) {
        AssetsVariable variable(c.variable);
        EXPECT_EQ(eng::AssetRoot(c.flag), c.expected) << (c.variable ? c.variable : "(unset)") << " / " << c.flag;
    }
}

} // namespace
