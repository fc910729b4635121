#pragma once
// A program of the build machine (python3, LibreOffice, lupdate) started by a suite: the
// independent producers and readers that judge our files. Where the suite runs natively it is a
// QProcess. A Windows suite under Wine cannot wait for a Unix child (Wine starts it but its
// process handle and pipes never report the end), so there the run is handed to the bridge the
// Wine runner serves (packaging/windows/host-bridge.py) through a folder named by
// VELMO_HOST_BRIDGE: a request file in, the output and exit code back.

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

#include <utility>

class HostProcess
{
public:
    // Where the build machine keeps a program, empty when it has none (looked up there, through
    // the bridge, when the suite runs under Wine).
    static QString findExecutable(const QString &name)
    {
        if (bridge().isEmpty())
            return QStandardPaths::findExecutable(name);
        HostProcess which;
        which.start(QStringLiteral("/usr/bin/which"), {name});
        if (!which.waitForFinished(30000) || which.exitCode() != 0)
            return QString();
        return QString::fromLocal8Bit(which.readAllStandardOutput()).trimmed();
    }

    void setProcessChannelMode(QProcess::ProcessChannelMode mode)
    {
        m_merged = mode == QProcess::MergedChannels;
        m_process.setProcessChannelMode(mode);
    }
    void setWorkingDirectory(const QString &dir)
    {
        m_workingDirectory = dir;
        m_process.setWorkingDirectory(dir);
    }
    void start(const QString &program, const QStringList &arguments)
    {
        if (bridge().isEmpty()) {
            m_process.start(program, arguments);
            return;
        }
        m_program = program;
        m_arguments = arguments;
    }
    qint64 write(const QByteArray &data)
    {
        if (bridge().isEmpty())
            return m_process.write(data);
        m_input += data;
        return data.size();
    }
    void closeWriteChannel()
    {
        if (bridge().isEmpty())
            m_process.closeWriteChannel();
    }
    bool waitForFinished(int msecs = 30000)
    {
        if (bridge().isEmpty())
            return m_process.waitForFinished(msecs);
        return runThroughBridge(msecs);
    }
    QProcess::ExitStatus exitStatus() const
    {
        return bridge().isEmpty() ? m_process.exitStatus() : (m_exitCode >= 0 ? QProcess::NormalExit : QProcess::CrashExit);
    }
    int exitCode() const { return bridge().isEmpty() ? m_process.exitCode() : m_exitCode; }
    QByteArray readAllStandardOutput() { return bridge().isEmpty() ? m_process.readAllStandardOutput() : take(m_output); }
    QByteArray readAll() { return bridge().isEmpty() ? m_process.readAll() : take(m_output); }
    QByteArray readAllStandardError() { return bridge().isEmpty() ? m_process.readAllStandardError() : take(m_error); }

private:
    static QString bridge() { return qEnvironmentVariable("VELMO_HOST_BRIDGE"); }
    static QByteArray take(QByteArray &buffer) { return std::exchange(buffer, QByteArray()); }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool runThroughBridge(int msecs)
    {
        const QDir dir(bridge());
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject request{{"program", m_program},
                                  {"arguments", QJsonArray::fromStringList(m_arguments)},
                                  {"cwd", m_workingDirectory.isEmpty() ? QDir::currentPath() : m_workingDirectory},
                                  {"merged", m_merged},
                                  {"input", QString::fromLatin1(m_input.toBase64())}};
        {
            QFile f(dir.filePath(id + QStringLiteral(".part")));
            if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(request).toJson()) < 0)
                return false;
        }
        // Renamed whole, so the bridge never reads half a request.
        if (!QFile::rename(dir.filePath(id + QStringLiteral(".part")), dir.filePath(id + QStringLiteral(".req"))))
            return false;
        const QString done = dir.filePath(id + QStringLiteral(".done"));
        QElapsedTimer clock;
        clock.start();
        while (!QFile::exists(done)) {
            if (msecs >= 0 && clock.elapsed() > msecs)
                return false;
            QThread::msleep(10);
        }
        const QJsonObject reply = QJsonDocument::fromJson(readFile(done)).object();
        QFile::remove(done);
        m_exitCode = reply.value(QStringLiteral("code")).toInt(-1);
        m_output = QByteArray::fromBase64(reply.value(QStringLiteral("stdout")).toString().toLatin1());
        m_error = QByteArray::fromBase64(reply.value(QStringLiteral("stderr")).toString().toLatin1());
        return true;
    }

    QProcess m_process;
    QString m_program;
    QStringList m_arguments;
    QString m_workingDirectory;
    QByteArray m_input;
    bool m_merged = false;
    int m_exitCode = -1;
    QByteArray m_output;
    QByteArray m_error;
};
