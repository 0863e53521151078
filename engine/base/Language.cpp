/*
 * Maps locale and command-line names to one of three languages and answers which one is in force.
 * A forced language, held in one file-wide variable without a lock, wins over the environment;
 * otherwise the environment's value is matched on its first two letters. A name that matches
 * nothing becomes English when it is a locale but nullopt from the command line, so that a caller
 * can report it.
 */
#include "engine/base/Language.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace eng {
namespace {

std::optional<Language> g_forced;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

Language LanguageOfLocale(std::string_view locale) {
    const std::string l = Lower(locale.substr(0, 2));
    // "pt" alone or followed by a territory, codeset or modifier; not "ptx".
    const bool twoLetters =
        locale.size() == 2 || (locale.size() > 2 && !std::isalpha(static_cast<unsigned char>(locale[2])));
    if (twoLetters && l == "pt") return Language::Portuguese;
    if (twoLetters && l == "es") return Language::Spanish;
    return Language::English;
}

Language SystemLanguage() {
    if (g_forced) return *g_forced;
    // The first variable that is not empty decides alone: LC_ALL=C with LANG=pt_BR gives English.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value) return LanguageOfLocale(value);
    return Language::English;
}

void ForceLanguage(std::optional<Language> language) { g_forced = language; }

std::optional<Language> ParseLanguage(std::string_view name) {
    const std::string n = Lower(name);
    if (n == "en" || n == "english") return Language::English;
    if (n == "pt" || n == "portuguese") return Language::Portuguese;
    if (n == "es" || n == "spanish") return Language::Spanish;
    return std::nullopt;
}

std::string_view LanguageCode(Language language) {
    switch (language) {
    case Language::Portuguese: return "pt";
    case Language::Spanish: return "es";
    case Language::English: break;
    }
    return "en";
}

} // namespace eng
