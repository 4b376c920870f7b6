#pragma once
// The desktop's opener played by a script of the test's, found first on PATH.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

// A stand-in "xdg-open" in a directory of its own put first on PATH: a script for `shell`, as the
// desktop's is for sh. It records its process id and then the address it was given, and runs
// `body`, in which @DIR@ names its directory; a null body leaves PATH with no opener at all.
class StandInOpener {
public:
    explicit StandInOpener(const QByteArray& body, const QByteArray& shell = "/bin/sh")
        : m_oldPath(qgetenv("PATH"))
    {
        const QByteArray dir = QFile::encodeName(m_dir.path());
        if (body.isNull()) {
            qputenv("PATH", dir);
            return;
        }
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QByteArray("#!" + shell
            + "\n"
              "echo $$ > '@DIR@/pid'\n"
              "printf '%s\\n' \"$1\" > '@DIR@/url.part' && mv '@DIR@/url.part' '@DIR@/url'\n")
                         .append(body)
                         .append('\n')
                         .replace("@DIR@", dir));
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", dir + ':' + m_oldPath);
    }
    ~StandInOpener()
    {
        qputenv("PATH", m_oldPath);
        if (Running())
            kill(Pid(), SIGKILL);
    }
    StandInOpener(const StandInOpener&) = delete;
    StandInOpener& operator=(const StandInOpener&) = delete;

    [[nodiscard]] bool Started() const { return QFile::exists(m_dir.filePath(QStringLiteral("url"))); }
    [[nodiscard]] QString Url() const { return Read(QStringLiteral("url")); }
    [[nodiscard]] pid_t Pid() const { return static_cast<pid_t>(Read(QStringLiteral("pid")).toInt()); }
    // An opener that has ended but is not yet reaped still counts: only the program's wait ends it.
    [[nodiscard]] bool Running() const { return Pid() > 0 && kill(Pid(), 0) == 0; }
    [[nodiscard]] bool Reaped() const { return Pid() > 0 && kill(Pid(), 0) != 0 && errno == ESRCH; }
    // Lets an opener that waits for it (AfterRelease) end.
    void Release() const
    {
        QFile release(m_dir.filePath(QStringLiteral("release")));
        EXPECT_TRUE(release.open(QIODevice::WriteOnly));
    }

private:
    [[nodiscard]] QString Read(const QString& name) const
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};
