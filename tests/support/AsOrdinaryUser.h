#pragma once

#include <QFile>
#include <QString>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Folder permissions bind only ordinary users: root may write into a folder of mode 0555.
// A test of what a user meets in a folder they may not write runs its steps through this:
// as they are when the tests run as an ordinary user, and in a child process that has become
// user "nobody" when they run as root. The files involved must then belong to that user
// (see giveToOrdinaryUser) and lie where it may reach them.
namespace ordinary_user {
constexpr uid_t Nobody = 65534;

inline bool runningAsRoot() {
    return ::geteuid() == 0;
}

// Gives a file or folder to the user the steps run as, and lets everybody through the
// folders above it up to `top` (the test's own temporary world).
inline void giveToOrdinaryUser(const QString& path, const QString& top) {
    if (!runningAsRoot())
        return;
    [[maybe_unused]] const int owned = ::chown(QFile::encodeName(path).constData(), Nobody, Nobody);
    for (QString folder = path; folder.startsWith(top) && folder.size() > 1;
         folder = folder.left(folder.lastIndexOf(QLatin1Char('/')))) {
        struct stat info {};
        if (folder != path && ::stat(QFile::encodeName(folder).constData(), &info) == 0)
            ::chmod(QFile::encodeName(folder).constData(), (info.st_mode & 07777) | 0111);
    }
}

// The steps' result; false as well when the child could not become the user.
inline bool run(const std::function<bool()>& steps) {
    if (!runningAsRoot())
        return steps();
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(2);
        ::_exit(steps() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}
}  // namespace ordinary_user
