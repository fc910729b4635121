#pragma once

#include <QString>

// The language of the messages a user reads. Source texts are English; the Simplified Chinese
// catalogue is built into the executables.
namespace MessageLanguage {

enum class Language { English, Chinese };

// The language a locale name asks for: zh, zh_CN, zh_CN.UTF-8, zh-Hans, … are Chinese; anything
// else (C, POSIX, en_US.UTF-8, de_DE, …) is English. Of a LANGUAGE list ("zh_CN:en") the first
// entry decides.
Language ofLocaleName(const QString &name);

// The language the environment asks for: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// that is set and not empty decides; with none set, English.
Language fromEnvironment();

// Makes every later translation lookup of the application answer in language. Needs the
// application object; English needs no catalogue. Returns false when the catalogue could not be
// loaded (the texts then stay English).
bool install(Language language);

} // namespace MessageLanguage
