/*
 * Tests path splitting and joining, the executable directory, the choice of runtime folder and its
 * refusals, what window publishing does without such a folder, and where profiles live. Every path
 * is resolved inside the test's temporary world. RuntimeScene points XDG_RUNTIME_DIR, TMPDIR and
 * XDG_CACHE_HOME at folders under its own root, so each case can lay out links, files or open
 * modes before calling Paths::runtimeDirectory. standardErrorOf redirects descriptor 2 into a
 * temporary file around one call, so a case can check whether a refusal was reported.
 */
#include "platform/Paths.h"

#include "platform/Messages.h"
#include "support/QtPrinting.h"
#include "support/ScopedEnvironment.h"
#include "support/TempWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// Only the last dot of the file name splits off the extension: "/opt/a.b/archive.tar.gz" gives
// base "archive.tar" and extension "gz", and a leading dot as in ".hidden" stays in the base name
// with an empty extension.
TEST(Paths, SplitsAndJoinsPaths) {
    struct Case {
        const char* path;
        const char* directory;
        const char* baseName;
        const char* extension;
    };
    const Case cases[] = {
        {"/opt/halda/language.xml", "/opt/halda/", "language", "xml"},
        {"/opt/halda/Zelt_Setting", "/opt/halda/", "Zelt_Setting", ""},
        {"/opt/a.b/archive.tar.gz", "/opt/a.b/", "archive.tar", "gz"},
        {"/home/u/.hidden", "/home/u/", ".hidden", ""},
        {"plain", "", "plain", ""},
    };
    for (const Case& c : cases) {
        const Paths::Split split = Paths::splitPath(QString::fromUtf8(c.path));
        EXPECT_EQ(split.directory, c.directory) << c.path;
        EXPECT_EQ(split.baseName, c.baseName) << c.path;
        EXPECT_EQ(split.extension, c.extension) << c.path;
        // joinPath must rebuild the exact input, so an empty extension adds no dot: "plain" comes
        // back as "plain", not "plain.".
        EXPECT_EQ(Paths::joinPath(split.directory, split.baseName, split.extension), c.path);
    }
}

TEST(Paths, ExecutableDirectoryEndsWithSeparator) {
    // An empty override makes the answer the real one, which is then checked against the running
    // binary.
    Paths::setExecutableDirectoryForTesting({});
    const QString directory = Paths::executableDirectory();
    EXPECT_TRUE(directory.endsWith('/'));
    // The last '/' section of /proc/self/exe's canonical path is the binary's own name; appended
    // straight to the directory, it only names the file because the directory ends in '/'.
    EXPECT_TRUE(
        QFileInfo(directory + QFileInfo("/proc/self/exe").canonicalFilePath().section('/', -1))
            .isExecutable());
    // Restores the world's app folder, which the profile test later treats as the executable
    // directory.
    Paths::setExecutableDirectoryForTesting(TempWorld::current().appDir());
}

TEST(Paths, RuntimeDirectoryIsPrivate) {
    const QString directory = Paths::runtimeDirectory();
    EXPECT_EQ(directory, TempWorld::current().runtimeBase() + "/halda");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(directory).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits, so anything but owner-only access fails.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

namespace {
// lstat reports a link's own mode rather than its target's. A missing path gives 0, which never
// equals the 0700 the callers expect, and the 07777 mask keeps setuid, setgid and sticky bits so
// they would fail that check too.
mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// lstat again, so a link to a folder does not count as a folder.
bool isPlainFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkpath's mode is cut by the umask, so chmod afterwards sets exactly the mode a case needs,
// including open ones like 0777.
void makeFolder(const QString& path, mode_t mode) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

// What a call writes to standard error.
QString standardErrorOf(const std::function<void()>& call) {
    // If no capture file can be opened, the returned text is not empty, so a case that expects
    // silence fails instead of passing.
    QTemporaryFile capture;
    if (!capture.open())
        return QStringLiteral("(no capture)");
    // Flushing before the swap keeps earlier buffered output out of the capture, and flushing
    // after the call moves the call's output into it before descriptor 2 is restored.
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    call();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    capture.seek(0);
    return QString::fromLocal8Bit(capture.readAll());
}

// The places the runtime folder may come from, all inside the test's world: XDG_RUNTIME_DIR
// (unset, or naming `own`), the temporary folder and the cache home.
struct RuntimeScene {
    // Relative sets the value "relative", which the cases expect to be refused like a missing
    // folder.
    enum RuntimeDir { Unset, Own, Relative };

    // root is declared first because members are initialised in declaration order, and every path
    // below is built from it.
    QString root;
    QString own = root + "/own";
    QString temp = root + "/tmp";
    // The per-user folder under TMPDIR, suffixed with the real uid, where the fallback runtime
    // folder is expected.
    QString tempBase = temp + "/halda-runtime-" + QString::number(::getuid());
    QString cache = root + "/cache";
    QString elsewhere = root + "/elsewhere";  // where planted links point
    ScopedEnvironment environment;

    explicit RuntimeScene(RuntimeDir runtimeDir, const QString& name = QStringLiteral("scene"))
        : root(TempWorld::current().root() + "/" + name) {
        // temp exists up front, but cache is left for the code under test to make. elsewhere is
        // made 0700 so links have a real target whose emptiness can be checked later.
        QDir().mkpath(temp);
        makeFolder(elsewhere, 0700);
        const QByteArray dir = runtimeDir == Own ? QFile::encodeName(own) : QByteArray("relative");
        environment.set("XDG_RUNTIME_DIR", runtimeDir == Unset ? std::nullopt : std::optional(dir));
        environment.set("TMPDIR", QFile::encodeName(temp));
        environment.set("XDG_CACHE_HOME", QFile::encodeName(cache));
    }

    // Makes the parent folders, then a link at `at` pointing to elsewhere.
    void plantLink(const QString& at) const {
        QDir().mkpath(QFileInfo(at).path());
        QFile::link(elsewhere, at);
    }
};
}  // namespace

TEST(Paths, RuntimeFolderIsUsedOnlyWhenItIsARealFolderOfThisUserClosedToOthers) {
    using Scene = RuntimeScene;
    // The order here must match the expected[] array built per case: own, then temp, then cache,
    // then none.
    enum Expected { InOwn, InTemp, InCache, None };
    struct Case {
        const char* what;
        Scene::RuntimeDir runtimeDir;
        std::function<void(const Scene&)> prepare;
        Expected expected;
        bool reported;
    };
    const Case cases[] = {
        {"own runtime dir", Scene::Own, [](const Scene& s) { makeFolder(s.own, 0700); }, InOwn,
         false},
        {"no runtime dir", Scene::Unset, [](const Scene&) {}, InTemp, false},
        {"temp folder of ours, mode mended", Scene::Unset,
         [](const Scene& s) { makeFolder(s.tempBase, 0755); }, InTemp, false},
        {"temp folder is a link", Scene::Unset, [](const Scene& s) { s.plantLink(s.tempBase); },
         InCache, true},
        {"temp folder open to others", Scene::Unset,
         [](const Scene& s) { makeFolder(s.tempBase, 0777); }, InCache, true},
        {"halda in it is a link", Scene::Unset,
         [](const Scene& s) {
             makeFolder(s.tempBase, 0700);
             s.plantLink(s.tempBase + "/halda");
         },
         InCache, true},
        {"halda in it open to others", Scene::Unset,
         [](const Scene& s) {
             makeFolder(s.tempBase, 0700);
             // 0773 gives group and others write access, so the folder is refused even though it
             // is a real folder.
             makeFolder(s.tempBase + "/halda", 0773);
         },
         InCache, true},
        {"runtime dir open to others", Scene::Own, [](const Scene& s) { makeFolder(s.own, 0777); },
         InTemp, true},
        {"runtime dir missing", Scene::Own, [](const Scene&) {}, InTemp, true},
        {"runtime dir relative", Scene::Relative, [](const Scene&) {}, InTemp, true},
        {"halda in the runtime dir is a link", Scene::Own,
         [](const Scene& s) {
             makeFolder(s.own, 0700);
             s.plantLink(s.own + "/halda");
         },
         InTemp, true},
        {"nothing passes", Scene::Unset,
         [](const Scene& s) {
             s.plantLink(s.tempBase);
             // With tempBase a link and the cache a file, the cache cannot hold a folder either,
             // so no candidate is left.
             QFile(s.cache).open(QIODevice::WriteOnly);  // a file, not a folder
         },
         None, true},
    };
    // Numbers the scenes so each case gets a fresh root.
    int n = 0;
    for (const Case& c : cases) {
        // A scene of its own per case: each refusal is said once per process.
        Scene scene(c.runtimeDir, QStringLiteral("scene-%1").arg(++n));
        c.prepare(scene);
        const QString expected[] = {scene.own + "/halda", scene.tempBase + "/halda",
                                    scene.cache + "/halda", QString()};
        QString directory;
        const QString said = standardErrorOf([&] { directory = Paths::runtimeDirectory(); });
        EXPECT_EQ(directory, expected[c.expected]) << c.what;
        // A case counts as reported exactly when anything reached standard error.
        EXPECT_EQ(!said.isEmpty(), c.reported) << c.what << ": " << said.toStdString();
        if (!directory.isEmpty()) {
            EXPECT_TRUE(isPlainFolder(directory)) << c.what;
            EXPECT_EQ(modeOf(directory), 0700u) << c.what;
            // Group and other write bits on the parent must be clear: a 0755 tempBase gives 0755 &
            // 022 = 0 and passes, while 0777 would give 022.
            EXPECT_EQ(modeOf(QFileInfo(directory).path()) & 022, 0u) << c.what;
        }
        EXPECT_TRUE(QDir(scene.elsewhere).isEmpty()) << c.what;  // nothing made behind a link
        // The folder is looked up at every use; what is wrong is said only once.
        EXPECT_EQ(standardErrorOf([] { Paths::runtimeDirectory(); }), QString()) << c.what;
    }
}

TEST(Paths, RuntimeFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    RuntimeScene scene(RuntimeScene::Unset);
    // Both folders are 0700 and real, so only their owner makes them unfit; the refusal must name
    // tempBase.
    for (const QString& folder : {scene.tempBase, scene.tempBase + "/halda"}) {
        makeFolder(folder, 0700);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    QString directory;
    const QString said = standardErrorOf([&] { directory = Paths::runtimeDirectory(); });
    EXPECT_EQ(directory, scene.cache + "/halda");
    EXPECT_TRUE(said.contains(scene.tempBase)) << said.toStdString();
}

TEST(Paths, WithoutAPrivateRuntimeFolderNoWindowIsPublished) {
    RuntimeScene scene(RuntimeScene::Unset);
    // tempBase and the cache are plain files and XDG_RUNTIME_DIR is unset, so no runtime folder
    // can be found.
    QFile(scene.tempBase).open(QIODevice::WriteOnly);
    QFile(scene.cache).open(QIODevice::WriteOnly);
    QString said;
    // Answers every message with 0; it only has to exist for registration.
    struct Recorder : MessageReceiver {
        std::int64_t receiveMessage(std::uint32_t, std::uint64_t, std::int64_t) override {
            return 0;
        }
    } recorder;
    const WindowHandle window = Messages::registerWindow(&recorder, QStringLiteral("Lonely"));
    said = standardErrorOf(
        [&] { EXPECT_FALSE(Messages::publishWindow(window, {QStringLiteral("Lonely")}, {})); });
    EXPECT_TRUE(said.contains("no runtime folder private to this user")) << said.toStdString();
    // Publishing failed, but the window stays registered and can still be found in this process.
    EXPECT_EQ(Messages::findWindow(QStringLiteral("Lonely")), window);  // still found here
    EXPECT_EQ(Messages::findWindow(QStringLiteral("QuorvZelt_Setting")), 0u);
    // An empty runtime folder joined with "/" and the name would give "/Lonely"; nothing may be
    // written there.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/Lonely")));
    Messages::unregisterWindow(window);
}

// Whether a copy is installed is fixed by the marker laid beside the executable, so the
// profiles of a build folder stay where they were, whatever the user may write.
TEST(Paths, ProfilesLieBesideTheExecutableUnlessTheCopyIsInstalled) {
    ScopedEnvironment environment;
    const QString app = TempWorld::current().appDir();
    const QString root = TempWorld::current().root();
    environment.set("HOME", QFile::encodeName(root + "/home"));
    struct Case {
        bool installed;
        std::optional<QByteArray> dataHome;
        QString home;
    };
    // Without the marker, XDG_DATA_HOME is ignored. With it, an absolute XDG_DATA_HOME is used,
    // and an unset, empty or relative one falls back to HOME/.local/share, each with a trailing
    // '/'.
    const Case cases[] = {
        {false, QFile::encodeName(root + "/data"), app},
        {false, std::nullopt, app},
        {true, QFile::encodeName(root + "/data"), root + "/data/halda/"},
        {true, std::nullopt, root + "/home/.local/share/halda/"},
        {true, QByteArray(""), root + "/home/.local/share/halda/"},
        {true, QByteArray("relative/data"), root + "/home/.local/share/halda/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home.toStdString());
        // appDir ends with a separator, so the marker lies directly inside it.
        QFile marker(app + Paths::InstalledMarker);
        if (c.installed) {
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
            marker.close();
        } else {
            marker.remove();
        }
        environment.set("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(Paths::isInstalledCopy(), c.installed);
        EXPECT_EQ(Paths::profileHome(), c.home);
        // Making the home is expected to succeed in every case, after which the folder must exist.
        EXPECT_TRUE(Paths::makeProfileHome());
        EXPECT_TRUE(QFileInfo(c.home).isDir());
    }
    // A build folder that is gone is not made anew.
    QFile::remove(app + Paths::InstalledMarker);
    QDir(app).removeRecursively();
    // The build folder is gone and not installed, so the profile home is not recreated.
    EXPECT_FALSE(Paths::makeProfileHome());
    EXPECT_FALSE(QFileInfo::exists(app));
    // Restores the app folder for the tests that follow.
    QDir().mkpath(app);
}
