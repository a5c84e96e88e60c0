#pragma once

#include <QString>

// Where the tool's files are: what it ships lies beside the executable, the profiles beside it
// too or in the user's data folder (see profileHome), per-user settings under the XDG config
// home, live windows and locks under the runtime dir.
class Paths {
public:
    struct Split {
        QString directory;  // ends with '/' unless empty
        QString baseName;   // file name without its last extension
        QString extension;  // without the dot; empty when there is none
    };

    // The running executable's directory, ending in '/'.
    static QString executableDirectory();
    // Overrides executableDirectory() for tests that stand in for the application folder.
    static void setExecutableDirectoryForTesting(const QString& directory);

    static Split splitPath(const QString& path);
    // directory + baseName + "." + extension; the dot is left out with an empty extension.
    static QString joinPath(const QString& directory, const QString& baseName,
                            const QString& extension);

    // $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
    static QString configHome();
    // $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
    static QString dataHome();

    // Installing puts this file beside the executable. An installed copy lies in a folder only
    // root may write, so its profiles live in the user's data folder instead; a build folder
    // has no such file and keeps them beside the executable. Fixed by how the copy was laid
    // out, never guessed from what the user may write at run time.
    static inline const QString InstalledMarker = QStringLiteral("halda-installed");
    static bool isInstalledCopy();
    // The folder that holds Profile.ini and Profile/, ending in '/': the executable directory
    // of a build folder, dataHome()/halda/ of an installed copy. The tool and the driver both
    // find the profiles through this.
    static QString profileHome();
    // Makes sure profileHome() is a folder, creating the user's data folder of an installed
    // copy on first use; a build folder's executable directory is never made anew.
    static bool makeProfileHome();
    // The folder of the windows that other processes may reach, and of locks, created on
    // first use: $XDG_RUNTIME_DIR/halda; without a usable XDG_RUNTIME_DIR (an existing folder
    // of this user that nobody else can write to), <temp>/halda-runtime-<uid>/halda, and
    // failing that <cache home>/halda. A folder we make is used only when it is a real folder
    // (never a link) owned by this user with mode 0700. Empty when none passes: the process
    // then runs without windows for other processes and without locks. Each refusal is said
    // once on standard error.
    static QString runtimeDirectory();

    static bool makeDirectories(const QString& path);
};
