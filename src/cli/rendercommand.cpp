// SPDX-License-Identifier: MIT
#include "cli/rendercommand.h"

#include "cli/picturesession.h"
#include "cli/projectinput.h"
#include "flash/flashimage.h"
#include "flash/selection.h"
#include "lcd/lcdsurface.h"
#include "lcd/screentable.h"
#include "pictures/picturebuffers.h"
#include "pictures/pngwriter.h"

#include <algorithm>
#include <vector>

namespace tessarom::cli {

namespace {

bool ParseNumber(const QString& text, int& value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

void RenderCommand::declare(QCommandLineParser& parser) const
{
    ProjectInput::declare(parser);
    parser.addOption(
        {QStringLiteral("lcd-type"), QStringLiteral("Screen type 0..19."), QStringLiteral("T")});
    parser.addOption(
        {QStringLiteral("icon"), QStringLiteral("Show icon N (icon mode)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("message"),
                      QStringLiteral("Compose message N (message mode)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("output"), QStringLiteral("The PNG file to write."),
                      QStringLiteral("PNG")});
    parser.addOption({QStringLiteral("device-colours"),
                      QStringLiteral("Show every pixel as the RGB565 panel shows it.")});
}

int RenderCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    QString typeText;
    QString output;
    if (!RequireOption(parser, QStringLiteral("lcd-type"), io, typeText) ||
        !RequireOption(parser, QStringLiteral("output"), io, output))
        return kUsage;
    int lcdType = -1;
    const ScreenResolution* screen =
        ParseNumber(typeText, lcdType) ? ScreenForType(lcdType) : nullptr;
    if (!screen) {
        io.diagnostic(QStringLiteral("tessarom-cli render: --lcd-type must be 0..19, not '%1'")
                          .arg(typeText));
        return kUsage;
    }
    const bool icon = parser.isSet(QStringLiteral("icon"));
    const bool message = parser.isSet(QStringLiteral("message"));
    int number = 0;
    if (icon == message ||
        !ParseNumber(parser.value(icon ? QStringLiteral("icon") : QStringLiteral("message")),
                     number)) {
        io.diagnostic(
            QStringLiteral("tessarom-cli render: give exactly one of --icon N and --message N"));
        return kUsage;
    }
    ProjectInput input;
    if (const int status = input.read(parser, io, QStringLiteral("render")); status != kSuccess)
        return status;

    PictureSession session(io);
    // The state of a fresh LCD window of the type.
    LayOutFrame(session.view, *session.buffers, screen->width, screen->height);
    if (icon) {
        session.view.composite = 0;
        SelectIconPicture(session.ctx, session.descriptor, input.image(), input.rootDir(), number);
    } else {
        session.view.composite = 1;
        ComposeMessage(session.ctx, session.descriptor, input.image(), input.rootDir(), number);
    }

    std::vector<std::uint32_t> surface(static_cast<std::size_t>(screen->width) *
                                       static_cast<std::size_t>(screen->height));
    ComposeSurface(session.view, *session.buffers, screen->width, screen->height, surface.data());
    if (parser.isSet(QStringLiteral("device-colours")))
        ApplyDeviceColours(surface.data(), surface.size());
    QString error;
    if (!WritePngRgb(output, surface.data(), screen->width, screen->height, &error)) {
        io.diagnostic(error);
        return kFailure;
    }
    return kSuccess;
}

} // namespace tessarom::cli
