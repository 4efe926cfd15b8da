// SPDX-License-Identifier: MIT
#include "cli/infocommand.h"

#include "app/outputguard.h"
#include "app/printabletext.h"
#include "cli/projectinput.h"
#include "project/projectjson.h"

#include <QStringList>
#include <memory>

namespace tessarom::cli {

namespace {

// Counts and slot totals beyond what the tables hold are shown as far as the tables go.
void noteOddCounts(const ParameterImage& image, const CliIo& io)
{
    // Both counts are tested, so one project can give two notes. A count equal to the table's size
    // is still in range and gives none.
    if (image.IconCount() > layout::kMaxIcon)
        io.error(
            QStringLiteral("note: IconCount %1 is beyond the icon table; its %2 records are shown")
                .arg(image.IconCount())
                .arg(layout::kMaxIcon));
    if (image.MessageCount() > layout::kMaxMessage)
        io.error(QStringLiteral(
                     "note: MessageCount %1 is beyond the message table; its %2 records are shown")
                     .arg(image.MessageCount())
                     .arg(layout::kMaxMessage));
}

// Returns the whole text instead of printing as it goes, so notes about single messages reach io
// before any of the summary does.
QString summaryText(const ParameterImage& image, const CliIo& io)
{
    QString text = QStringLiteral("icons: %1\nmessages: %2\n")
                       .arg(image.IconCount())
                       .arg(image.MessageCount());
    // The first line of the text gives the stored count, but the loop must not read past the
    // table. Records are numbered from 1, hence the inclusive end.
    const int icons = std::min<int>(image.IconCount(), layout::kMaxIcon);
    for (int n = 1; n <= icons; ++n) {
        text += QStringLiteral("icon %1: \"%2\" %3 at %4,%5 size %6x%7 type %8\n")
                    .arg(n)
                    .arg(printableText(image.iconDescription(n)),
                         printableText(image.iconPicturePath(n)))
                    .arg(image.iconXS(n))
                    .arg(image.iconYS(n))
                    .arg(image.iconPictureWidth(n))
                    .arg(image.iconPictureHeight(n))
                    .arg(image.iconType(n));
    }
    const int messages = std::min<int>(image.MessageCount(), layout::kMaxMessage);
    for (int m = 1; m <= messages; ++m) {
        const int total = image.messageTotalIcons(m);
        // The note is given for each message concerned, and the message is still listed.
        if (total > static_cast<int>(layout::kMsgSlots))
            io.error(QStringLiteral("note: message %1 has TotalIcons %2, beyond its %3 slots")
                         .arg(m)
                         .arg(total)
                         .arg(layout::kMsgSlots));
        QStringList used;
        // Slots count from 0, unlike icons and messages. Their values are shown as stored, so a
        // slot holding 0 prints as 0, where the gallery would leave it out.
        for (int s = 0; s < std::min<int>(total, layout::kMsgSlots); ++s)
            used << QString::number(image.messageIcon(m, s));
        // The icon total here is the stored one, so it can be larger than the number of icons
        // listed after it.
        text += QStringLiteral("message %1: \"%2\" timer %3 checksum %4, %5 icons: %6\n")
                    .arg(m)
                    .arg(printableText(image.messageDescription(m)))
                    .arg(image.messageTimerDuration(m))
                    .arg(image.messageSimpleCheckSum(m))
                    .arg(total)
                    .arg(used.join(QLatin1Char(' ')));
    }
    return text;
}

} // namespace

// run looks up "json" by the name given here, so a renamed option has to change in both places.
void InfoCommand::declare(QCommandLineParser& parser) const
{
    parser.addOption({QStringLiteral("project"), QStringLiteral("The parameter file to read."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("json"), QStringLiteral("Print the project as JSON (the export shape).")});
}

int InfoCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    ProjectDocument document;
    if (const int status = readProjectOption(parser, io, document); status != kSuccess)
        return status;
    const ParameterImage& image = document.image();
    // Standard output appended to the project would spoil it.
    OutputGuard guard;
    guard.addOutput(QStringLiteral("standard output"), QStringLiteral("-"));
    guard.addInput(QStringLiteral("the project"), document.path());
    // This comes before the notes and the printing, so a refused run puts none of the project's
    // content on standard output.
    if (const int status = checkOutputs(guard, io); status != kSuccess)
        return status;
    // The notes are given for the JSON form too, and they do not change the exit status.
    noteOddCounts(image, io);
    if (parser.isSet(QStringLiteral("json")))
        io.print(QString::fromUtf8(exportProjectJson(image)));
    else
        io.print(summaryText(image, io));
    return kSuccess;
}

} // namespace tessarom::cli
