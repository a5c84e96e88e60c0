/*
 * Tests that DynamicLibrary loads only a file lying directly in the test's application folder,
 * finds exports by name, and gives null once it is unloaded or was never loaded. Each test copies
 * a built fixture library into the folder that TempWorld provides, builds a DynamicLibrary from a
 * path, and checks isLoaded and function. The refusals cover paths outside the folder, subfolders,
 * unresolved dependencies, FIFOs and devices. A failed load or a move must leave the earlier
 * object empty.
 */
#include "platform/DynamicLibrary.h"

#include "support/TempWorld.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Answer = int();

// Copies a built library into the test's application folder under the given name.
QString installInAppDir(const char* builtPath, const QString& relativeName) {
    // appDir is joined by plain concatenation, so it ends with a separator; relativeName may hold
    // a subfolder or '..' to place the copy elsewhere.
    const QString target = TempWorld::current().appDir() + relativeName;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so any copy left by an earlier call is
    // removed first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(QString::fromUtf8(builtPath), target)) << target.toStdString();
    // The target is returned even when the copy failed; the EXPECT above reports that case with
    // the path.
    return target;
}

TEST(DynamicLibrary, LoadsFromTheExecutableDirectoryAndFindsItsExports) {
    const QString path = installInAppDir(HALDA_LIBRARY_FIXTURE, QStringLiteral("Fixture.so"));
    DynamicLibrary library(path);
    ASSERT_TRUE(library.isLoaded());
    Answer* answer = library.function<Answer>("fixtureAnswer");
    ASSERT_NE(answer, nullptr);
    // The fixture's export is expected to return 42, while an unknown name gives null without
    // affecting the loaded library.
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library.function<Answer>("noSuchExport"), nullptr);

    // After unload, even a name that was found before must give null.
    library.unload();
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.function<Answer>("fixtureAnswer"), nullptr);
}

TEST(DynamicLibrary, RefusesEveryPathThatIsNotDirectlyInTheExecutableDirectory) {
    const QString appDir = TempWorld::current().appDir();
    installInAppDir(HALDA_LIBRARY_FIXTURE, QStringLiteral("Fixture.so"));
    installInAppDir(HALDA_LIBRARY_FIXTURE, QStringLiteral("plugins/Fixture.so"));
    // '../Fixture.so' puts a real copy in the parent of the application folder, so that path is
    // refused for where it lies, not because the file is missing.
    const QString outside = installInAppDir(HALDA_LIBRARY_FIXTURE, QStringLiteral("../Fixture.so"));
    const QString paths[] = {
        QStringLiteral("Fixture.so"),  // would be searched for along the library path
        QStringLiteral("./Fixture.so"),
        QString::fromUtf8(HALDA_LIBRARY_FIXTURE),  // where it was built
        QDir::cleanPath(outside),
        appDir + QStringLiteral("plugins/Fixture.so"),
        appDir + QStringLiteral("plugins/../../Fixture.so"),
        appDir,
        appDir + QStringLiteral("Missing.so"),
        QString(),
    };
    // Each spelling is tried on a fresh object, and the path is printed with any failure so the
    // offending entry is named.
    for (const QString& path : paths) {
        DynamicLibrary library(path);
        EXPECT_FALSE(library.isLoaded()) << path.toStdString();
        EXPECT_EQ(library.function<Answer>("fixtureAnswer"), nullptr) << path.toStdString();
    }
    // Untidy spellings of a path in the folder are still that path.
    EXPECT_TRUE(DynamicLibrary(appDir + QStringLiteral("plugins/../Fixture.so")).isLoaded());
    // appDir already ends with a separator, so this spelling holds both a doubled slash and a './'
    // step.
    EXPECT_TRUE(DynamicLibrary(appDir + QStringLiteral("/./Fixture.so")).isLoaded());
}

TEST(DynamicLibrary, AFifoOrDeviceInTheLibrarysPlaceIsNotLoadedAndDoesNotBlock) {
    // The loader would block opening the FIFO until someone wrote to it.
    const QString fifo = TempWorld::current().appDir() + QStringLiteral("Fifo.so");
    // No fixture was installed in this test, so the folder may not exist yet.
    QDir().mkpath(TempWorld::current().appDir());
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = TempWorld::current().appDir() + QStringLiteral("Device.so");
    // A symbolic link to /dev/zero puts a character device in the library's place.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    for (const QString& path : {fifo, device}) {
        DynamicLibrary library(path);
        EXPECT_FALSE(library.isLoaded()) << path.toStdString();
    }
}

TEST(DynamicLibrary, ALibraryWhoseDependenciesAreMissingIsNotLoaded) {
    const QString path =
        installInAppDir(HALDA_LIBRARY_FIXTURE_UNRESOLVED, QStringLiteral("Unresolved.so"));
    DynamicLibrary library(path);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(library.function<Answer>("fixtureAnswer"), nullptr);
}

TEST(DynamicLibrary, AFailedLoadUnloadsTheLibraryBeforeAndAMoveHandsItOver) {
    const QString appDir = TempWorld::current().appDir();
    DynamicLibrary library(installInAppDir(HALDA_LIBRARY_FIXTURE, QStringLiteral("Fixture.so")));
    ASSERT_TRUE(library.isLoaded());
    // The failed load must also drop the library loaded before, so its export is no longer found.
    EXPECT_FALSE(library.load(appDir + QStringLiteral("Missing.so")));
    EXPECT_EQ(library.function<Answer>("fixtureAnswer"), nullptr);

    DynamicLibrary moved(installInAppDir(HALDA_LIBRARY_FIXTURE, QStringLiteral("Fixture.so")));
    library = std::move(moved);
    // Move assignment empties the source, and the target now holds the second copy.
    EXPECT_FALSE(moved.isLoaded());
    ASSERT_NE(library.function<Answer>("fixtureAnswer"), nullptr);
}

}  // namespace
