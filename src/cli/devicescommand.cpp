// SPDX-License-Identifier: MIT
#include "cli/devicescommand.h"

#include "device/devicelink.h"
#include "device/hidrawbackend.h"
#include "project/projectjson.h"

#include <vector>

namespace tessarom::cli {

namespace {

// One interface of a programmer as the system offers it.
struct ProgrammerState
{
    QString path;
    // Negative when the system gives no interface number; printed as "none" in the text and null
    // in the JSON.
    int interfaceNumber = -1;
    bool canOpen = false;
    QString error; // why it cannot be opened, as far as known
};

// {"programmers": [{"path", "interface", "canOpen", "error"}], "otherInterfaces"}
QString devicesJson(const std::vector<ProgrammerState>& programmers, int others)
{
    QString text = QStringLiteral("{\n  \"programmers\": [");
    for (std::size_t i = 0; i < programmers.size(); ++i) {
        const ProgrammerState& p = programmers[i];
        // The multi-argument arg() fills all five places in one pass, so a "%2" inside a path or
        // an error text stays as it is. The separating comma leads every entry but the first.
        text +=
            QStringLiteral("%1\n    {\"path\": %2, \"interface\": %3, \"canOpen\": %4, "
                           "\"error\": %5}")
                .arg(i ? QStringLiteral(",") : QString(), jsonString(p.path),
                     p.interfaceNumber < 0 ? QStringLiteral("null")
                                           : QString::number(p.interfaceNumber),
                     p.canOpen ? QStringLiteral("true") : QStringLiteral("false"),
                     p.canOpen || p.error.isEmpty() ? QStringLiteral("null") : jsonString(p.error));
    }
    // With no entries the bracket closes on the same line, giving "programmers": [].
    text += programmers.empty() ? QStringLiteral("],\n") : QStringLiteral("\n  ],\n");
    return text + QStringLiteral("  \"otherInterfaces\": %1\n}\n").arg(others);
}

} // namespace

void DevicesCommand::declare(QCommandLineParser& parser) const
{
    parser.addOption(
        {QStringLiteral("json"), QStringLiteral("Print the programmers found as JSON.")});
}

int DevicesCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    HidrawBackend backend;
    // Checked before any listing: without hidapi an empty list would look like "no programmer
    // attached".
    if (!backend.initialised()) {
        io.error(QStringLiteral("hidapi cannot start: %1").arg(backend.initError()));
        return kFailure;
    }
    return listProgrammers(backend, io, parser.isSet(QStringLiteral("json")));
}

// Goes through the interfaces once, sorting them into programmers and others, then prints one
// result from what was gathered. It works on the HidBackend it is given and expects it to be
// initialised already, which run checks first.
int DevicesCommand::listProgrammers(HidBackend& backend, const CliIo& io, bool json)
{
    std::vector<ProgrammerState> programmers;
    int others = 0;
    const std::vector<HidInterfaceInfo> interfaces = backend.enumerate();
    // Interfaces of one USB device are one programmer, as the link counts them.
    const std::size_t programmerCount = DeviceLink::programmersAmong(interfaces).size();
    for (const HidInterfaceInfo& info : interfaces) {
        // Both ids have to match; an interface of the same vendor with another product counts as
        // other.
        if (info.vendorId != DeviceLink::kVendorId || info.productId != DeviceLink::kProductId) {
            ++others;
            continue;
        }
        ProgrammerState state;
        state.path = QString::fromStdString(info.path);
        state.interfaceNumber = info.interfaceNumber;
        // Opening is the test itself. The handle is closed at once, so no programmer is held while
        // the rest are tried or after the listing.
        if (HidHandle handle = backend.open(info.path)) {
            backend.close(handle);
            state.canOpen = true;
        } else {
            // Read straight after the failed open, before the next interface is tried, so that the
            // reason belongs to this path.
            state.error = QString::fromStdString(backend.lastOpenError());
        }
        programmers.push_back(state);
    }
    QString text;
    for (const ProgrammerState& p : programmers) {
        const QString number =
            p.interfaceNumber < 0 ? QStringLiteral("none") : QString::number(p.interfaceNumber);
        const QString state =
            p.canOpen
                ? QStringLiteral("can be opened")
                : QStringLiteral("cannot be opened%1; permission denied? see the udev rule "
                                 "in docs/device.md")
                      .arg(p.error.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(p.error));
        text += QStringLiteral("%1 interface %2: %3\n").arg(p.path, number, state);
    }
    if (programmers.empty())
        text += QStringLiteral("no programmer found (vendor 0712, product 00a0)\n");
    text += QStringLiteral("other HID interfaces: %1\n").arg(others);
    // The text is built in both cases and dropped for JSON. The note below goes to stderr, so
    // standard output stays one JSON document.
    io.print(json ? devicesJson(programmers, others) : text);
    if (programmerCount > 1)
        io.error(QStringLiteral("note: more than one programmer is attached; TESSAROM uses "
                                "the last one listed"));
    return kSuccess;
}

} // namespace tessarom::cli
