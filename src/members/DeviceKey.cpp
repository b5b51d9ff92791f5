/*
 * Reads a machine key from the platform's network interface list and hands out one shared
 * instance; a found address is registered as a secret before it is returned.
 */
#include "members/DeviceKey.h"

#include "log/LogSecrets.h"

#include <QNetworkInterface>

namespace vantorel {

QString NetworkDeviceKey::read() const {
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    // Every system has a loopback interface: an empty list means the query failed.
    if (interfaces.isEmpty())
        return QStringLiteral("Unknown");
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        const QString address = interface.hardwareAddress();
        // An all-zero address counts as none, so the loop moves on to the next adapter.
        if (!address.isEmpty() && address != QLatin1String("00:00:00:00:00:00")) {
            registerSecret(address);
            return address;
        }
    }
    return {};
}

const DeviceKey& networkDeviceKey() {
    static const NetworkDeviceKey key;
    return key;
}

} // namespace vantorel
