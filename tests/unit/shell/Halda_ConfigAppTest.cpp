/*
 * Tests CHalda_ConfigApp::run, which takes a main-window callback and, optionally, a preparation
 * callback. A shell script named Zelt_Setting in the application folder stands in for the
 * companion and appends "start" to a log each time it is launched, so startsIn counts launches.
 * The tests check that the companion is started before the main window and that the main window
 * comes at least a second after the start. They also check that the instance lock is held while
 * the window runs and released afterwards, and that a second instance starts the companion without
 * showing a window.
 */
#include "shell/Halda_ConfigApp.h"

#include "support/TempWorld.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {
// A companion that only notes that it was started.
QString installCompanion() {
    const QString log = TempWorld::current().root() + "/companion-starts";
    const QString path = TempWorld::current().appDir() + "Zelt_Setting";
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(QStringLiteral("#!/bin/sh\necho start >> '%1'\n").arg(log).toUtf8());
    script.close();
    // Only the owner's execute bit is needed for the script to be launched; without it the
    // companion could not run.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return log;
}

int startsIn(const QString& log) {
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("start")) : 0;
}
}  // namespace

TEST(Halda_ConfigApp, StartsTheCompanionPausesThenRunsTheMainWindowAndReleasesTheLock) {
    const QString log = installCompanion();
    CHalda_ConfigApp app;
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 mainWindowAt = -1;
    int startsWhenShown = -1;
    bool heldWhileShown = false;
    const int exitCode = app.run([&] {
        mainWindowAt = sinceStart.elapsed();
        // Started before the main window; a loaded machine may take its time to run it.
        waitUntil([&] { return startsIn(log) >= 1; }, 60000);
        startsWhenShown = startsIn(log);
        // While run is inside the callback, a fresh lock on the same name must fail to acquire,
        // which shows that run holds it.
        heldWhileShown = !SingleInstanceLock(CHalda_ConfigApp::InstanceLockName).acquire();
    });
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(mainWindowAt, 1000);  // the companion had its time to open a window
    EXPECT_EQ(startsWhenShown, 1);
    EXPECT_TRUE(heldWhileShown);
    // After run returns, the lock can be taken again, so run must have released it.
    EXPECT_TRUE(SingleInstanceLock(CHalda_ConfigApp::InstanceLockName).acquire());
}

TEST(Halda_ConfigApp, SecondInstanceStartsTheCompanionAgainAndEndsSilently) {
    const QString log = installCompanion();
    // Taking the lock first makes the app under test a second instance: it still starts the
    // companion and returns 0, but never calls the main-window callback.
    SingleInstanceLock firstInstance(CHalda_ConfigApp::InstanceLockName);
    ASSERT_TRUE(firstInstance.acquire());
    CHalda_ConfigApp second;
    bool shown = false;
    EXPECT_EQ(second.run([&] { shown = true; }), 0);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(waitUntil([&] { return startsIn(log) >= 1; }, 60000));
    EXPECT_EQ(startsIn(log), 1);
}

TEST(Halda_ConfigApp, RunsWithoutACompanion) {
    CHalda_ConfigApp app;
    bool shown = false;
    EXPECT_EQ(app.run([&] { shown = true; }), 0);
    EXPECT_TRUE(shown);
}

TEST(Halda_ConfigApp, PreparesInsideThePauseWhichKeepsItsFullLength) {
    CHalda_ConfigApp app;
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 preparedAt = -1;
    qint64 mainWindowAt = -1;
    // The second callback is the preparation step; it must run before the main window and must not
    // shorten the pause of at least 1000 ms.
    EXPECT_EQ(app.run([&] { mainWindowAt = sinceStart.elapsed(); },
                      [&] { preparedAt = sinceStart.elapsed(); }),
              0);
    ASSERT_GE(preparedAt, 0);
    EXPECT_LT(preparedAt, mainWindowAt);
    EXPECT_GE(mainWindowAt, 1000);
}
