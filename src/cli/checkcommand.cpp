// SPDX-License-Identifier: MIT
#include "cli/checkcommand.h"

#include "app/profilestore.h"
#include "cli/picturesession.h"
#include "cli/projectinput.h"
#include "flash/buildreport.h"
#include "flash/flashbuild.h"
#include "flash/flashimage.h"
#include "lcd/screentable.h"
#include "pictures/placement.h"
#include "project/parameterimage.h"
#include "project/projectjson.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessarom::cli {

namespace {

// Examines a project without writing any file and lists what it finds. run checks the options,
// loads the project and lets a Checker go over the icon records, the messages and the pictures,
// each step appending Findings to one shared list. The picture step uses the build's own pass, so
// its verdicts come from the same code as a build's. run then sorts the list, applies --strict and
// prints it as lines or as JSON; the exit status follows from the severities left after that.
enum class Severity
{
    Error,
    // Leaves the exit status at kSuccess unless --strict turns it into an error.
    Warning,
};

// What a finding is about: an icon, a message, or the project as a whole (number 0).
enum class RecordKind
{
    Project,
    Icon,
    Message,
};

// One entry of the result. The number has a meaning only for icons and messages; both printing
// functions ignore it for the project.
struct Finding
{
    Severity severity = Severity::Error;
    // A fixed word for programs to test. It appears in the JSON only; the text lines leave it out.
    QString code;
    RecordKind kind = RecordKind::Project;
    int number = 0;
    QString message;
};

// Project leaves the switch and meets the return at the end, so every path returns a name. Without
// a default label a compiler can warn when a new kind is not handled.
QString kindName(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Icon:
        return QStringLiteral("icon");
    case RecordKind::Message:
        return QStringLiteral("message");
    case RecordKind::Project:
        break;
    }
    return QStringLiteral("project");
}

// "FILE: icon 12: error: TEXT", or "FILE: error: TEXT" for the project itself.
QString findingLine(const QString& file, const Finding& f)
{
    const QString record = f.kind == RecordKind::Project
                               ? QString()
                               : QStringLiteral("%1 %2: ").arg(kindName(f.kind)).arg(f.number);
    // All four texts go in with a single arg call, which does not search inserted text again. With
    // chained calls, a "%2" inside a file name would be taken for a place marker.
    return QStringLiteral("%1: %2%3: %4")
        .arg(QDir::toNativeSeparators(file), record,
             f.severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning"),
             f.message);
}

// An empty list gives "[]" on one line; otherwise each object has its own line and the closing
// bracket follows on another.
QString findingsJson(const std::vector<Finding>& findings)
{
    QString text = QStringLiteral("[");
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The project has no record number, so JSON readers get null instead of a 0 that looks
        // like one.
        const QString number =
            f.kind == RecordKind::Project ? QStringLiteral("null") : QString::number(f.number);
        text += QStringLiteral("%1\n  {\"severity\": %2, \"code\": %3, \"record\": {\"kind\": %4, "
                               "\"number\": %5}, \"message\": %6}")
                    .arg(i ? QStringLiteral(",") : QString(),
                         jsonString(f.severity == Severity::Error ? QStringLiteral("error")
                                                                  : QStringLiteral("warning")),
                         jsonString(f.code), jsonString(kindName(f.kind)), number,
                         jsonString(f.message));
    }
    return text + (findings.empty() ? QStringLiteral("]\n") : QStringLiteral("\n]\n"));
}

// A picture path whose ending the readers would take if it were in lower case (".PNG").
bool upperCaseEnding(const QString& path)
{
    // Lower case is used for the test only; the path itself stays as it is. An ending unknown in
    // either case gives false, and so does one that is already readable.
    return !hasPictureReader(path) && hasPictureReader(path.toLower());
}

// The screen type: --lcd-type, else the desktop tool's setting, else 11.
std::optional<int> readLcdType(const QCommandLineParser& parser, const CliIo& io)
{
    if (parser.isSet(QStringLiteral("lcd-type"))) {
        const QString text = parser.value(QStringLiteral("lcd-type"));
        bool ok = false;
        const int type = text.toInt(&ok);
        // toInt skips blanks around a number, so " 5" would pass as 5; comparing with the trimmed
        // text refuses it.
        if (!ok || !screenForType(type) || text.trimmed() != text) {
            // The message is printed here, so run only has to return kUsage when it gets no value.
            io.usage(QStringLiteral("--lcd-type must be 0..19, not '%1'").arg(text));
            return std::nullopt;
        }
        return type;
    }
    const ProfileStore settings(QStringLiteral("tessarom"));
    const std::optional<int> setting = settings.lcdTypeSetting();
    // Unlike a bad --lcd-type, a stored setting without a matching screen is no error: the
    // fallback type takes its place silently.
    return setting && screenForType(*setting) ? *setting : kFallbackLcdType;
}

// Keeps a reference to the image, not a copy, so the image must outlive the Checker; in run the
// document that holds it does. The three check methods do not depend on each other's results, and
// the order of their findings is settled later by run.
class Checker
{
public:
    Checker(const ParameterImage& image, const QString& rootDir, int lcdType)
        : m_image(image), m_rootDir(rootDir), m_lcdType(lcdType)
    {
    }

    // Grows in the order of the checks; run sorts it in place and may raise severities.
    std::vector<Finding> findings;

    void add(Severity severity, const char* code, RecordKind kind, int number, const QString& text)
    {
        findings.push_back({severity, QLatin1String(code), kind, number, text});
    }

    // The icons' own records, before anything is read.
    void checkIconRecords()
    {
        QHash<QString, int> described;
        // Record numbers start at 1, so the loop includes count itself.
        const int count = recordListCount(m_image);
        for (int n = 1; n <= count; ++n) {
            const QString picture = m_image.iconPicturePath(n);
            if (picture.isEmpty())
                add(Severity::Warning, "icon-no-picture", RecordKind::Icon, n,
                    QStringLiteral("no picture"));
            else if (upperCaseEnding(picture))
                add(Severity::Warning, "upper-case-ending", RecordKind::Icon, n,
                    QStringLiteral("picture %1: the ending '%2' is read only in lower case")
                        .arg(picture, QFileInfo(picture).suffix().prepend(QLatin1Char('.'))));
            const QString description = m_image.iconDescription(n);
            // Records without a description are common ground for false alarms: without this test
            // each blank one would be called a duplicate of the first.
            if (description.trimmed().isEmpty())
                continue;
            // Only the first holder of a description is stored. If icons 2, 5 and 9 share one, 5
            // and 9 each get a warning naming icon 2, and 2 gets none. The texts are compared
            // exactly, so a trailing blank or another case makes them differ.
            if (const auto it = described.constFind(description); it != described.cend())
                add(Severity::Warning, "duplicate-description", RecordKind::Icon, n,
                    QStringLiteral("description '%1' is also icon %2's").arg(description).arg(*it));
            else
                described.insert(description, n);
        }
    }

    void checkMessages()
    {
        const int icons = recordListCount(m_image);
        QHash<QString, int> described;
        // The count comes from the image's data, so it is capped to keep the loop within the
        // message numbers the layout has; the slot count below is capped for the same reason.
        const int count = std::min<int>(m_image.MessageCount(), layout::kMaxMessage);
        for (int m = 1; m <= count; ++m) {
            const int slotCount =
                std::min<int>(m_image.messageTotalIcons(m), static_cast<int>(layout::kMsgSlots));
            for (int slot = 0; slot < slotCount; ++slot) {
                const int icon = m_image.messageIcon(m, slot);
                // Zero names no icon, so the slot has nothing to check.
                if (icon == 0)
                    continue;
                // The range test has to come first, so that iconPicturePath is asked only about
                // icons in the list. With 10 icons and a 12 at slot index 2, the message says
                // "slot 3 names icon 12, above the icon count 10".
                if (icon > icons)
                    add(Severity::Error, "message-icon-out-of-range", RecordKind::Message, m,
                        QStringLiteral("slot %1 names icon %2, above the icon count %3")
                            .arg(slot + 1)
                            .arg(icon)
                            .arg(icons));
                else if (m_image.iconPicturePath(icon).isEmpty())
                    add(Severity::Warning, "message-icon-no-picture", RecordKind::Message, m,
                        QStringLiteral("slot %1 names icon %2, which has no picture")
                            .arg(slot + 1)
                            .arg(icon));
            }
            const QString description = m_image.messageDescription(m);
            if (description.trimmed().isEmpty())
                continue;
            // This table is separate from the icons' one: a message may share its description with
            // an icon without a warning.
            if (const auto it = described.constFind(description); it != described.cend())
                add(Severity::Warning, "duplicate-description", RecordKind::Message, m,
                    QStringLiteral("description '%1' is also message %2's")
                        .arg(description)
                        .arg(*it));
            else
                described.insert(description, m);
        }
    }

    // The pictures, as the build's pass meets them, and where they lie on the screen.
    // Returns the memory used, in the report line's percent.
    float checkPictures(const CliIo& io, int jobs)
    {
        // Has to live until the report is made, which reads the session's flash object after the
        // pass.
        PictureSession session(io);
        // Nothing of the image is kept: a picture is decoded only where its header cannot
        // tell whether the build would store it.
        session.ctx.headersOnly = true;
        const FlashBuildResult result =
            runFlashBuild(session.ctx, session.descriptor, m_image, m_rootDir, {}, jobs);
        // Turns each picture the pass could not store into an error, with the pass's own reason as
        // the text.
        for (const IconNotStored& icon : result.notStored) {
            const QString picture = m_image.iconPicturePath(icon.number);
            if (upperCaseEnding(picture))
                continue; // said once, as the ending
            // Captures the loop's variables by reference, so it may only be called within this
            // round.
            const auto error = [&](const char* code, const QString& text) {
                add(Severity::Error, code, RecordKind::Icon, icon.number,
                    QStringLiteral("picture %1: %2").arg(picture, text));
            };
            switch (icon.outcome) {
            case IconOutcome::Missing:
                error("picture-missing", icon.reason);
                break;
            case IconOutcome::Refused:
                error("picture-too-large", icon.reason);
                break;
            case IconOutcome::NotDecoded:
                // One outcome is split into two codes by its status: SizeOnly is told apart from
                // every other way of not being decoded.
                if (icon.status == DecodeStatus::SizeOnly)
                    error("picture-unsupported", icon.reason);
                else
                    error("picture-not-decoded", icon.reason);
                break;
            // Neither needs an error here: an icon without a picture already has its warning from
            // checkIconRecords.
            case IconOutcome::Stored:
            case IconOutcome::NoPicture:
                break;
            }
        }
        // Supplies the width and height of the stored icons for the position check, and the
        // percent returned at the end.
        const BuildReport report = makeBuildReport(m_image, *session.flash, result, QString());
        const ScreenResolution* screen = screenForType(m_lcdType);
        for (const IconReport& icon : report.icons) {
            // An icon that was not stored has been dealt with above. Without a screen for the type
            // there is nothing to compare with, and the check is skipped.
            if (!icon.stored() || !screen)
                continue;
            const int x = m_image.iconXS(icon.number);
            const int y = m_image.iconYS(icon.number);
            // On a screen 480 wide, an icon 100 wide at x 380 ends exactly at the edge and passes;
            // at x 400 it reaches 500 and lies partly outside; at x 480 it lies wholly outside.
            // The height works alike, and "wholly" wins in the message when both hold.
            const bool wholly = x >= screen->width || y >= screen->height;
            const bool partly = x + icon.width > screen->width || y + icon.height > screen->height;
            if (wholly || partly)
                add(Severity::Warning, "icon-off-screen", RecordKind::Icon, icon.number,
                    QStringLiteral("picture %1x%2 at (%3, %4) lies %5 outside screen type %6 "
                                   "(%7)")
                        .arg(icon.width)
                        .arg(icon.height)
                        .arg(x)
                        .arg(y)
                        .arg(wholly ? QStringLiteral("wholly") : QStringLiteral("partly"))
                        .arg(m_lcdType)
                        .arg(QString::fromLatin1(screen->label)));
        }
        return report.percent;
    }

private:
    const ParameterImage& m_image;
    QString m_rootDir;
    int m_lcdType;
};

} // namespace

// The long names must match those that run, readLcdType and readJobsOption look up. The values are
// plain text here; their ranges are checked when they are read.
void CheckCommand::declare(QCommandLineParser& parser) const
{
    ProjectInput::declare(parser);
    parser.addOption({QStringLiteral("lcd-type"),
                      QStringLiteral("The screen type icons must lie on, 0..19 (default: the "
                                     "desktop tool's setting, else 11)."),
                      QStringLiteral("T")});
    parser.addOption({QStringLiteral("max-fill"),
                      QStringLiteral("Warn when the memory used exceeds PERCENT."),
                      QStringLiteral("PERCENT")});
    parser.addOption(
        {QStringLiteral("json"), QStringLiteral("Write the findings as a JSON array.")});
    parser.addOption(
        {QStringLiteral("strict"), QStringLiteral("Count warnings as errors (status 1).")});
    parser.addOption({{QStringLiteral("j"), QStringLiteral("jobs")},
                      QStringLiteral("Read pictures on N threads (default: TESSAROM_JOBS, else "
                                     "the number of cores; at most 16)."),
                      QStringLiteral("N")});
}

int CheckCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    // The options with ranges are checked before the project is loaded, so a mistyped value gives
    // kUsage without reading the file.
    const std::optional<int> lcdType = readLcdType(parser, io);
    if (!lcdType)
        return kUsage;
    std::optional<double> maxFill;
    if (parser.isSet(QStringLiteral("max-fill"))) {
        const QString text = parser.value(QStringLiteral("max-fill"));
        bool ok = false;
        const double limit = text.toDouble(&ok);
        if (!ok || !std::isfinite(limit) || limit < 0 || limit > 100)
            return io.usage(
                QStringLiteral("--max-fill must be a percentage from 0 to 100, not '%1'")
                    .arg(text));
        maxFill = limit;
    }
    // Sets the default first, because readJobsOption leaves jobs alone when neither the option nor
    // TESSAROM_JOBS is given.
    int jobs = buildJobs(0);
    if (!readJobsOption(parser, io, jobs))
        return kUsage;
    ProjectDocument document;
    if (const int status = readProjectOption(parser, io, document); status != kSuccess)
        return status;
    // Refers into document, which therefore has to stay in scope until the last check is done.
    const ParameterImage& image = document.image();
    const QString file = parser.value(QStringLiteral("project"));
    // Without --root, picture paths are taken from the folder the project file lies in.
    const QString rootDir = parser.isSet(QStringLiteral("root"))
                                ? parser.value(QStringLiteral("root"))
                                : QFileInfo(document.path()).absolutePath();

    Checker checker(image, rootDir, *lcdType);
    checker.checkIconRecords();
    checker.checkMessages();
    // The record checks above need no folder and have run already. Without the picture pass there
    // is no percent either, so --max-fill is not judged in this case.
    if (rootDir.isEmpty() || !QFileInfo(rootDir).isDir()) {
        // Every picture would be missing: the folder is named once instead.
        checker.add(
            Severity::Error, "root-missing", RecordKind::Project, 0,
            QStringLiteral("root folder %1 does not exist").arg(QDir::toNativeSeparators(rootDir)));
    } else {
        const float percent = checker.checkPictures(io, jobs);
        if (maxFill && static_cast<double>(percent) > *maxFill)
            checker.add(Severity::Warning, "fill-over-limit", RecordKind::Project, 0,
                        QStringLiteral("memory used %1% exceeds --max-fill %2%")
                            .arg(static_cast<double>(percent), 0, 'f', 2)
                            .arg(*maxFill));
    }

    std::vector<Finding>& findings = checker.findings;
    // The icons' and messages' findings in record order, the project's last.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        const auto rank = [](const Finding& f) {
            return f.kind == RecordKind::Icon ? 0 : f.kind == RecordKind::Message ? 1 : 2;
        };
        // Pairs compare by kind, then by number: icon 3 (0, 3) comes before icon 12 (0, 12), and
        // both before message 1 (1, 1). The sort is stable, so findings on the same record keep
        // the order in which they were made, its record warnings before its picture errors.
        return std::pair(rank(a), a.number) < std::pair(rank(b), b.number);
    });
    const bool strict = parser.isSet(QStringLiteral("strict"));
    bool errors = false;
    // Severities are raised before anything is printed, so that the output and the exit status
    // agree: with --strict a warning is also shown as an error.
    for (Finding& f : findings) {
        if (strict)
            f.severity = Severity::Error;
        errors = errors || f.severity == Severity::Error;
    }
    if (parser.isSet(QStringLiteral("json"))) {
        // The JSON array is printed even when there are no findings, so a reader always gets a
        // valid document.
        io.print(findingsJson(findings));
    } else {
        QString text;
        for (const Finding& f : findings)
            text += findingLine(file, f) + QLatin1Char('\n');
        io.print(text);
    }
    return errors ? kFailure : kSuccess;
}

} // namespace tessarom::cli
