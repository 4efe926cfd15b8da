// SPDX-License-Identifier: MIT
#include "cli/diffcommand.h"

#include "app/outputfile.h"
#include "app/outputguard.h"
#include "app/printabletext.h"
#include "cli/diffpage.h"
#include "cli/gallery.h"
#include "cli/projectdiff.h"
#include "cli/projectinput.h"
#include "flash/flashbuild.h"
#include "lcd/screentable.h"
#include "project/projectjson.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <memory>
#include <new>

namespace tessarom::cli {

namespace {

// Compares two project files and reports the differences as text or JSON, with an optional folder
// of pictures. The run method wraps compare, which opens both projects, checks and makes the
// picture folder, and then lets compareProjects fill a ProjectDiff. Changed screens go to the page
// through a callback while the comparison runs; the index and the report are made afterwards from
// the finished ProjectDiff. Any failure on the way ends the run with kTrouble, so kSame and
// kDifferent are returned only after a complete comparison and a delivered report.
constexpr int kSame = 0;
constexpr int kDifferent = 1;
// Has the value of kUsage, so the result of io.usage can be returned from compare unchanged.
constexpr int kTrouble = 2;

// Writes a field's value for the text report: strings quoted as in JSON, arrays in brackets with
// their items handled by the same function, so nested arrays work. Anything else is read as a
// whole number; toInteger gives 0 for a value that is not one.
QString valueText(const QJsonValue& value)
{
    if (value.isString())
        return jsonString(value.toString());
    if (value.isArray()) {
        QStringList items;
        for (const auto& item : value.toArray())
            items << valueText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return QString::number(value.toInteger());
}

QString recordName(Screen s)
{
    return (s.kind == Screen::Kind::Icon ? QStringLiteral("icon %1") : QStringLiteral("message %1"))
        .arg(s.number);
}

QString boxText(const ScreenChange& c)
{
    // Size first, then the top left corner: width 12, height 8, x 40, y 16 gives "12x8 at
    // (40,16)".
    return QStringLiteral("%1x%2 at (%3,%4)").arg(c.width).arg(c.height).arg(c.x).arg(c.y);
}

// One line per change, each led by the new project's name as a compiler leads with a file.
QString textReport(const ProjectDiff& diff, const QString& newName)
{
    QString out;
    const auto line = [&](const QString& where, const QString& what) {
        // The text is made printable before the newline is added, so the line's own ending is not
        // touched while names and values from the project are. A line reads like "new.pa: icon 5:
        // added".
        out += printableText(QStringLiteral("%1: %2: %3").arg(newName, where, what)) +
               QLatin1Char('\n');
    };
    for (const FieldChange& f : diff.counts)
        line(f.name, QStringLiteral("%1 -> %2").arg(valueText(f.oldValue), valueText(f.newValue)));
    for (const RecordChange& r : diff.records) {
        const QString where = recordName(r.record);
        // A changed record gets no status line; the lines for its fields, picture and screen tell
        // what changed.
        if (r.status == RecordChange::Status::Added)
            line(where, QStringLiteral("added"));
        else if (r.status == RecordChange::Status::Removed)
            line(where, QStringLiteral("removed"));
        for (const FieldChange& f : r.fields)
            line(where, QStringLiteral("%1: %2 -> %3")
                            .arg(f.name, valueText(f.oldValue), valueText(f.newValue)));
        if (r.pictureContentChanged)
            line(where, QStringLiteral("picture %1: the file's bytes differ")
                            .arg(QDir::toNativeSeparators(r.picturePath)));
        // Without a screen comparison there is nothing more to say about this record.
        if (!r.screen)
            continue;
        const ScreenChange& c = *r.screen;
        // A screen that one side lacks is told as new or gone; a pixel count is given only when
        // both sides show it.
        if (!c.oldShown)
            line(where, QStringLiteral("screen: new"));
        else if (!c.newShown)
            line(where, QStringLiteral("screen: gone"));
        else
            line(where,
                 QStringLiteral("screen: %1 pixels differ in %2").arg(c.pixels).arg(boxText(c)));
    }
    return out;
}

QJsonObject fieldsJson(const FieldChange& f)
{
    return {{QStringLiteral("name"), f.name},
            {QStringLiteral("old"), f.oldValue},
            {QStringLiteral("new"), f.newValue}};
}

QJsonArray fieldList(const std::vector<FieldChange>& fields)
{
    QJsonArray list;
    for (const FieldChange& f : fields)
        list.append(fieldsJson(f));
    return list;
}

// The structure docs/cli.md describes.
QString diffJson(const ProjectDiff& diff, const QString& oldName, const QString& newName,
                 int lcdType, const ScreenResolution& resolution)
{
    // Indexed by the numeric value of RecordChange::Status, so the order here has to follow that
    // enum: 0 changed, 1 added, 2 removed.
    static const char* const kStatus[] = {"changed", "added", "removed"};
    QJsonArray changes;
    for (const RecordChange& r : diff.records) {
        QJsonObject change{
            {QStringLiteral("record"), r.record.kind == Screen::Kind::Icon
                                           ? QStringLiteral("icon")
                                           : QStringLiteral("message")},
            {QStringLiteral("number"), r.record.number},
            {QStringLiteral("status"), QLatin1String(kStatus[static_cast<int>(r.status)])},
            {QStringLiteral("fields"), fieldList(r.fields)},
        };
        // The "picture" and "screen" keys are left out when they do not apply, so a reader has to
        // test for them; "fields" is there for every record, as an empty list if need be.
        if (r.pictureContentChanged)
            change.insert(QStringLiteral("picture"),
                          QJsonObject{{QStringLiteral("path"), r.picturePath},
                                      {QStringLiteral("bytesDiffer"), true}});
        if (r.screen) {
            const ScreenChange& c = *r.screen;
            change.insert(QStringLiteral("screen"),
                          QJsonObject{{QStringLiteral("old"), c.oldShown},
                                      {QStringLiteral("new"), c.newShown},
                                      {QStringLiteral("pixels"), c.pixels},
                                      {QStringLiteral("box"),
                                       QJsonObject{{QStringLiteral("x"), c.x},
                                                   {QStringLiteral("y"), c.y},
                                                   {QStringLiteral("width"), c.width},
                                                   {QStringLiteral("height"), c.height}}}});
        }
        changes.append(change);
    }
    // QJsonObject keeps its keys sorted, so the order written here does not show in the output.
    const QJsonObject root{
        {QStringLiteral("old"), oldName},
        {QStringLiteral("new"), newName},
        {QStringLiteral("lcdType"), lcdType},
        {QStringLiteral("width"), resolution.width},
        {QStringLiteral("height"), resolution.height},
        {QStringLiteral("counts"), fieldList(diff.counts)},
        {QStringLiteral("changes"), changes},
    };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace

// The names declared here are looked up again as strings in compare, so both places have to change
// together. The help text also spells out the default screen type, which compare takes from
// kFallbackLcdType.
void DiffCommand::declare(QCommandLineParser& parser) const
{
    parser.addPositionalArgument(QStringLiteral("OLD.pa"), QStringLiteral("The project before."));
    parser.addPositionalArgument(QStringLiteral("NEW.pa"), QStringLiteral("The project after."));
    parser.addOption({QStringLiteral("root-old"),
                      QStringLiteral("Root of OLD's picture paths (default: OLD's folder)."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("root-new"),
                      QStringLiteral("Root of NEW's picture paths (default: NEW's folder)."),
                      QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("lcd-type"),
                      QStringLiteral("Screen type 0..19 the screens are drawn for (default 11)."),
                      QStringLiteral("T")});
    parser.addOption({QStringLiteral("json"), QStringLiteral("Write the changes as JSON.")});
    parser.addOption({QStringLiteral("html"),
                      QStringLiteral("Also write a page of the changed screens (old | new | "
                                     "difference) into DIR."),
                      QStringLiteral("DIR")});
}

int DiffCommand::run(const QCommandLineParser& parser, const CliIo& io) const
{
    // Out of memory is trouble (2), not "different" (1), the status the other commands give it.
    try {
        return compare(parser, io);
    } catch (const std::bad_alloc&) {
        io.error(QStringLiteral("not enough memory"));
        return kTrouble;
    }
}

int DiffCommand::compare(const QCommandLineParser& parser, const CliIo& io) const
{
    const QStringList files = parser.positionalArguments();
    // Catches too few names; more than two are already refused by the runner through
    // positionalCount.
    if (files.size() != 2) {
        return io.usage(QStringLiteral("give OLD.pa and NEW.pa"));
    }
    int lcdType = kFallbackLcdType;
    if (parser.isSet(QStringLiteral("lcd-type"))) {
        bool ok = false;
        lcdType = parser.value(QStringLiteral("lcd-type")).toInt(&ok);
        // Refuses text that is not a number as well as a number with no screen, so 20 and "x" get
        // the same message.
        if (!ok || !screenForType(lcdType)) {
            io.error(QStringLiteral("--lcd-type must be 0..19, not '%1'")
                         .arg(parser.value(QStringLiteral("lcd-type"))));
            return kTrouble;
        }
    }
    // The pointer was tested only for a type given by option, so kFallbackLcdType must be a type
    // that has a screen.
    const ScreenResolution& resolution = *screenForType(lcdType);
    ProjectDocument oldDocument;
    ProjectDocument newDocument;
    // Old first, then new; the first one that cannot be opened ends the run with its own message.
    for (int i = 0; i < 2; ++i) {
        QString error;
        if (!(i == 0 ? oldDocument : newDocument).openReadOnly(files.at(i), &error)) {
            io.error(QStringLiteral("%1").arg(error));
            return kTrouble;
        }
    }
    // These point into the two documents, which therefore have to live until the comparison and
    // the page are done.
    const ParameterImage* oldImage = &oldDocument.image();
    const ParameterImage* newImage = &newDocument.image();
    const auto root = [&](const char* option, const QString& file) {
        const QString name = QString::fromLatin1(option);
        // Without the option, picture paths are resolved from the folder of the project file, made
        // absolute, and not from the current directory.
        return parser.isSet(name) ? parser.value(name) : QFileInfo(file).absolutePath();
    };
    const DiffSide oldSide{oldImage, root("root-old", files.at(0))};
    const DiffSide newSide{newImage, root("root-new", files.at(1))};

    // Stays null without --html; the later steps test this pointer to know whether a page is
    // wanted.
    std::unique_ptr<DiffPage> page;
    if (parser.isSet(QStringLiteral("html")) &&
        parser.value(QStringLiteral("html")) == QLatin1String("-"))
        return io.usage(QStringLiteral("--html -: the page is a folder of files, not a stream"));
    if (parser.isSet(QStringLiteral("html"))) {
        page = std::make_unique<DiffPage>(parser.value(QStringLiteral("html")), resolution,
                                          *oldImage, *newImage);
        // Everything the page might write is checked against the projects, their pictures and the
        // settings file before the folder is made, so a clash ends the run with nothing created or
        // replaced. Both projects are added with their own root, since the same relative picture
        // path can mean two files.
        OutputGuard guard;
        for (const QString& output : page->possibleOutputs())
            guard.addOutput(QStringLiteral("--html"), output, OutputGuard::Folder::MadeLater);
        addProjectInputs(guard, *oldImage, oldSide.rootDir, files.at(0));
        addProjectInputs(guard, *newImage, newSide.rootDir, files.at(1));
        addSettingsInput(guard);
        if (checkOutputs(guard, io) != kSuccess)
            return kTrouble;
        QString error;
        if (!page->makeFolder(&error)) {
            io.error(QStringLiteral("%1").arg(error));
            return kTrouble;
        }
    }

    ProjectDiff diff;
    QString error;
    // Called from within compareProjects with the renderers of a changed screen, so its pictures
    // are written without keeping the renderers afterwards. A false result and its reason go back
    // to compareProjects. Without a page the function is empty.
    const ChangedScreenSink sink =
        page
            ? ChangedScreenSink([&](Screen s, const ScreenRenderer* a, const ScreenRenderer* b,
                                    QString* reason) { return page->writeScreen(s, a, b, reason); })
            : ChangedScreenSink();
    if (!compareProjects(oldSide, newSide, resolution.width, resolution.height, buildJobs(0), diff,
                         sink, &error)) {
        io.error(QStringLiteral("%1").arg(error));
        return kTrouble;
    }
    // The index lists what is in diff, so it can be written only once the comparison has filled it
    // and the pictures are in place.
    if (page && !page->finish(diff, files.at(0), files.at(1), lcdType, &error)) {
        io.error(QStringLiteral("%1").arg(error));
        return kTrouble;
    }
    // Printed last: when the comparison or the page fails, standard output stays empty and only
    // the diagnostic appears.
    io.print(parser.isSet(QStringLiteral("json"))
                 ? diffJson(diff, files.at(0), files.at(1), lcdType, resolution)
                 : textReport(diff, files.at(1)));
    // A report that did not reach its reader is trouble, not a difference.
    errno = 0;
    // Output is buffered, so a full disk may show only at this flush. Errno is cleared first
    // because a stale value would be taken for the cause; if the flush fails without setting it,
    // EIO stands in. An error already recorded by print is kept, as the first one.
    if (std::fflush(io.out) != 0 && io.outError == 0)
        io.outError = errno != 0 ? errno : EIO;
    if (io.outError != 0)
        return kTrouble;
    return diff.empty() ? kSame : kDifferent;
}

} // namespace tessarom::cli
