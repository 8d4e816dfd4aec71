#include "toolkit/linux/DesktopColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// A desktop portal starts on demand and answers at once; one that takes
// longer must not hold up the window.
constexpr int kPortalTimeoutMs = 1000;

}  // namespace

ColorScheme desktopColorScheme() { return portalColorScheme(QDBusConnection::sessionBus()); }

ColorScheme portalColorScheme(const QDBusConnection& bus)
{
    if (!bus.isConnected()) {
        return ColorScheme::Dark;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return ColorScheme::Dark;
    }
    // Read answers the value in a variant, which portals of some versions
    // wrap in a further variant.
    QVariant value = reply.arguments().constFirst();
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    bool ok = false;
    const unsigned scheme = value.toUInt(&ok);
    return ok ? colorSchemeOfPortalValue(scheme) : ColorScheme::Dark;
}
