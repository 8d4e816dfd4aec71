// The desktop's colour scheme read from a portal on a private bus of the
// test's own (dbus-daemon), served by the fake portal of tests/support.

#include "toolkit/linux/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(5000)) {
            GTEST_SKIP() << "dbus-daemon cannot be started";
        }
        ASSERT_TRUE(daemon_.waitForReadyRead(5000));
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        ASSERT_FALSE(address_.isEmpty());
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, connectionName()));
        ASSERT_TRUE(bus_->isConnected());
    }
    void TearDown() override
    {
        if (bus_) {
            bus_.reset();
            QDBusConnection::disconnectFromBus(connectionName());
        }
        for (QProcess* process : {&portal_, &daemon_}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    // Starts the fake portal stating `scheme` and waits for its name.
    void startPortal(const char* scheme)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        portal_.setProcessEnvironment(environment);
        portal_.start(QStringLiteral(FAKE_APPEARANCE_PORTAL), {QString::fromLatin1(scheme)});
        ASSERT_TRUE(portal_.waitForStarted(5000));
        QElapsedTimer timer;
        timer.start();
        while (!bus_->interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"))) {
            ASSERT_LT(timer.elapsed(), 5000) << "the fake portal did not take its name";
            QThread::msleep(10);
        }
    }

    static QString connectionName() { return QStringLiteral("private-test-bus"); }

    QProcess daemon_;
    QProcess portal_;
    QString address_;
    std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(PrivateBus, ADesktopThatPrefersLightGetsLight)
{
    startPortal("light");
    EXPECT_EQ(portalColorScheme(*bus_), ColorScheme::Light);
}

TEST_F(PrivateBus, ADesktopThatPrefersDarkGetsDark)
{
    startPortal("dark");
    EXPECT_EQ(portalColorScheme(*bus_), ColorScheme::Dark);
}

TEST_F(PrivateBus, WithoutAPortalTheWindowStaysDarkAtOnce)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(portalColorScheme(*bus_), ColorScheme::Dark);
    // No portal is no wait: the bus says so at once (the bound is what a user
    // would notice at start-up, not a measurement).
    EXPECT_LT(timer.elapsed(), 1000);
}

}  // namespace
