#pragma once

#include <QString>

// One value of an INI file, opened afresh for each access so that every write is on disk when
// the call returns and every read sees the file as it is now.
class SettingsFile
{
public:
    static QString read(const QString &fileName, const QString &group, const QString &key,
                        const QString &defaultText = QString());
    static void write(const QString &fileName, const QString &group, const QString &key,
                      const QString &value);

    // The window's own file, resolved against the current directory at each access.
    static QString fileName() { return QStringLiteral("velPz"); }
    // A stored integer: missing, empty or not a decimal number reads as 0.
    static int readInt(const QString &group, const QString &key);
    static void writeInt(const QString &group, const QString &key, int value);
};
