#include "settingsfile.h"

#include <QSettings>

QString SettingsFile::read(const QString &fileName, const QString &group, const QString &key,
                           const QString &defaultText)
{
    QSettings settings(fileName, QSettings::IniFormat);
    return settings.value(group + QLatin1Char('/') + key, defaultText).toString();
}

void SettingsFile::write(const QString &fileName, const QString &group, const QString &key,
                         const QString &value)
{
    QSettings settings(fileName, QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, value);
    settings.endGroup();
    // The destructor writes the file; a file that cannot be written keeps its old content.
}

int SettingsFile::readInt(const QString &group, const QString &key)
{
    return read(fileName(), group, key).toInt(); // not a number -> 0
}

void SettingsFile::writeInt(const QString &group, const QString &key, int value)
{
    write(fileName(), group, key, QString::number(value));
}
