#pragma once
// The language the game's texts are shown in. The game has its texts in
// three: English, Portuguese and Spanish.
//
// SystemLanguage() is the player's language: a forced one (the --language
// flag) when set, else the desktop's, read from the environment at each call
// as the C library does for messages: the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty. A value starting "pt" is Portuguese, "es"
// Spanish (any case, "pt_BR.UTF-8", "es-MX", "es"); anything else, "C",
// "POSIX" or nothing set at all, is English. Main thread only.
#include <optional>
#include <string_view>

namespace eng {

enum class Language { English, Portuguese, Spanish };

Language SystemLanguage();
// The language of a locale name as above ("pt_PT.UTF-8" -> Portuguese).
Language LanguageOfLocale(std::string_view locale);
// Every later SystemLanguage() answers `language`; nullopt goes back to the
// environment.
void ForceLanguage(std::optional<Language> language);
// A language named on a command line: "en", "pt", "es" or "english",
// "portuguese", "spanish", any case; nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view name);
// "en", "pt" or "es".
std::string_view LanguageCode(Language language);

} // namespace eng
