// A desktop portal that states one colour scheme, for tests and screenshots
// on a private session bus:
//   dbus-run-session -- sh -c 'fake_appearance_portal light & mousecfg --simulate'
// It answers org.freedesktop.portal.Settings.Read("org.freedesktop.appearance",
// "color-scheme") with 1 (dark) or 2 (light) and ends with the bus.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>

#include <cstdio>
#include <cstring>

class Settings : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    explicit Settings(unsigned scheme) : scheme_(scheme) {}

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key, const QDBusMessage& message)
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme")) {
            QDBusConnection::sessionBus().send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found")));
            return {};
        }
        // As the portal does: the value in a variant inside the reply's variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme_)));
    }

private:
    unsigned scheme_;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 || (std::strcmp(argv[1], "light") != 0 && std::strcmp(argv[1], "dark") != 0)) {
        std::fprintf(stderr, "usage: fake_appearance_portal light|dark\n");
        return 2;
    }
    Settings settings(std::strcmp(argv[1], "light") == 0 ? 2u : 1u);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_appearance_portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    return app.exec();
}

#include "FakeAppearancePortal.moc"
