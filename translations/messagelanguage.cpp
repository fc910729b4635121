/*
 * Picks the message language from a locale name or from the environment, and installs the
 * translators that Chinese needs.
 */
#include "messagelanguage.h"

#include <QCoreApplication>
#include <QTranslator>

namespace MessageLanguage {

Language ofLocaleName(const QString &name)
{
    const QString first = name.section(QLatin1Char(':'), 0, 0).trimmed();
    // Each cut drops one kind of suffix, so "zh_CN.UTF-8" and "zh-Hans" both leave "zh"; the
    // comparison then takes the whole word, in any letter case.
    const QString language = first.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0)
                                 .section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return language.compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0 ? Language::Chinese
                                                                             : Language::English;
}

Language fromEnvironment()
{
    for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        // The first variable with a value decides even when it names another language: LANGUAGE=en
        // with LANG=zh_CN gives English.
        if (!value.isEmpty())
            return ofLocaleName(value);
    }
    return Language::English;
}

} // namespace MessageLanguage

// Q_INIT_RESOURCE cannot stand inside a namespace.
static void initCatalogueResource()
{
    Q_INIT_RESOURCE(translations);
}

bool MessageLanguage::install(Language language)
{
    if (language == Language::English)
        return true;
    initCatalogueResource();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Qt's catalogue first: the one installed last is asked first, so our own texts win.
    bool ok = true;
    for (const char *catalogue : {":/translations/qtbase_zh_CN.qm", ":/translations/velmoexcel_zh_CN.qm"}) {
        // The application owns an installed translator; one that fails is deleted at once, and the
        // loop still tries the other catalogue.
        auto *translator = new QTranslator(app);
        if (translator->load(QString::fromLatin1(catalogue)) && QCoreApplication::installTranslator(translator))
            continue;
        delete translator;
        ok = false;
    }
    return ok;
}
