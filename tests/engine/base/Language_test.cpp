/*
 * Checks which language is picked from the locale variables, how a forced language overrides them
 * and which names parse. Environment and forced language are both shared by the whole process, so
 * the fixture saves the variables and clears the forcing before each test, then undoes both
 * afterwards.
 */
#include "engine/base/Language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using eng::Language;

// Sets the three locale variables for one test and puts them back after.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            // Copied into a string because a later setenv may invalidate the pointer from getenv.
            // nullopt keeps "unset" apart from "set but empty", so TearDown() can restore either.
            m_saved.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
        eng::ForceLanguage(std::nullopt);
    }
    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
        eng::ForceLanguage(std::nullopt);
    }
    static void Set(const char* all, const char* messages, const char* lang) {
        // Same order as kNames, since the two are paired by index. A null pointer unsets the
        // variable, while "" sets it to an empty value.
        const char* values[] = {all, messages, lang};
        for (std::size_t i = 0; i < std::size(kNames); ++i) {
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> m_saved;
};

TEST_F(LocaleEnvironment, TheFirstSetVariableDecidesAndOnlyPortugueseAndSpanishAreNotEnglish) {
    // "pth" shows that a matching prefix is not enough, and "ES" that case does not matter. In the
    // last row fr_FR decides although it is unsupported: the result is English, not the Portuguese
    // of the next variable.
    struct Case {
        const char *all, *messages, *lang;
        Language expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "pt_BR.UTF-8", Language::Portuguese},
        {nullptr, nullptr, "es_ES.UTF-8", Language::Spanish},
        {nullptr, nullptr, "ES", Language::Spanish},
        {nullptr, nullptr, "de_DE.UTF-8", Language::English},
        {nullptr, nullptr, "C", Language::English},
        {nullptr, nullptr, "pth", Language::English},
        {nullptr, "es_MX", "pt_PT", Language::Spanish},
        {"pt_PT@euro", "es_MX", "en_GB", Language::Portuguese},
        {"", "", "es_AR", Language::Spanish}, // empty ones are skipped
        {"fr_FR", "pt_BR", "es_ES", Language::English},
    };
    for (const Case& c : cases) {
        Set(c.all, c.messages, c.lang);
        EXPECT_EQ(eng::SystemLanguage(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
    }
}

TEST_F(LocaleEnvironment, AForcedLanguageWinsUntilCleared) {
    Set(nullptr, nullptr, "es_ES.UTF-8");
    // The parsed optional is passed straight on; an unknown name would be nullopt and clear the
    // forcing instead.
    eng::ForceLanguage(eng::ParseLanguage("PT"));
    EXPECT_EQ(eng::SystemLanguage(), Language::Portuguese);
    eng::ForceLanguage(std::nullopt);
    EXPECT_EQ(eng::SystemLanguage(), Language::Spanish);
    EXPECT_EQ(eng::ParseLanguage("spanish"), Language::Spanish);
    EXPECT_EQ(eng::ParseLanguage("en"), Language::English);
    EXPECT_FALSE(eng::ParseLanguage("klingon"));
    EXPECT_FALSE(eng::ParseLanguage(""));
}

} // namespace
