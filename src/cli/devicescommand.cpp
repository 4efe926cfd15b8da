// SPDX-License-Identifier: MIT
#include "cli/devicescommand.h"

#include "device/devicelink.h"
#include "device/hidrawbackend.h"

namespace tessarom::cli {

void DevicesCommand::declare(QCommandLineParser& /*parser*/) const {}

int DevicesCommand::run(const QCommandLineParser& /*parser*/, const CliIo& io) const
{
    HidrawBackend backend;
    if (!backend.initialised()) {
        io.diagnostic(QStringLiteral("tessarom-cli devices: hidapi cannot start: %1")
                          .arg(backend.initError()));
        return kFailure;
    }
    return ListProgrammers(backend, io);
}

int DevicesCommand::ListProgrammers(HidBackend& backend, const CliIo& io)
{
    int programmers = 0;
    int others = 0;
    QString text;
    for (const HidInterfaceInfo& info : backend.enumerate()) {
        if (info.vendorId != DeviceLink::kVendorId || info.productId != DeviceLink::kProductId) {
            ++others;
            continue;
        }
        ++programmers;
        const QString path = QString::fromStdString(info.path);
        const QString number = info.interfaceNumber < 0 ? QStringLiteral("none")
                                                        : QString::number(info.interfaceNumber);
        QString state;
        if (HidHandle handle = backend.open(info.path)) {
            backend.close(handle);
            state = QStringLiteral("can be opened");
        } else {
            const QString reason = QString::fromStdString(backend.lastOpenError());
            state = QStringLiteral("cannot be opened%1; permission denied? see the udev rule in "
                                   "docs/device.md")
                        .arg(reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason));
        }
        text += QStringLiteral("%1 interface %2: %3\n").arg(path, number, state);
    }
    if (programmers == 0)
        text += QStringLiteral("no programmer found (vendor 0712, product 00a0)\n");
    text += QStringLiteral("other HID interfaces: %1\n").arg(others);
    io.print(text);
    if (programmers > 1)
        io.diagnostic(QStringLiteral("note: more than one programmer is attached; TESSAROM uses "
                                     "the last one listed"));
    return kSuccess;
}

} // namespace tessarom::cli
