// SPDX-License-Identifier: MIT
#include "cli/buildoutputs.h"

#include "app/outputfile.h"
#include "app/outputguard.h"
#include "cli/depfile.h"
#include "flash/buildreport.h"
#include "flash/flashbuild.h"
#include "flash/flashheader.h"
#include "flash/flashimage.h"
#include "flash/flashmap.h"
#include "flash/flashmapsvg.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cmath>
#include <utility>
#include <vector>

namespace tessarom::cli {

namespace {

// Handles the files a build writes beside its image, and the memory limit. read comes first, since
// it fills the fields the other methods look at: an empty name stands for an output not asked for,
// "-" for standard output. addOutputs and checkDepfileNames belong before the writing, write and
// writeDepfile do it, and both send their bytes through writeResultFile. overFill writes no file;
// it compares the report with the limit.
const QString kStdout = QStringLiteral("-");

} // namespace

void BuildOutputs::declare(QCommandLineParser& parser)
{
    parser.addOption({QStringLiteral("report"),
                      QStringLiteral("Also write the build report as JSON ('-': standard output)."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("header"),
         QStringLiteral("Also write a C header of the flash map ('-': standard output)."),
         QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("map"),
         QStringLiteral("Also write a picture of the flash image as SVG ('-': standard "
                        "output)."),
         QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("depfile"),
                      QStringLiteral("Also write a make rule: the files written depend on the "
                                     "project and on every picture the build opened."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("depfile-missing"),
                      QStringLiteral("Give every picture, also a missing one, an empty rule in "
                                     "the --depfile, so that make goes on when one is "
                                     "removed.")});
    parser.addOption({QStringLiteral("max-fill"),
                      QStringLiteral("Exit with status 4 when the memory used exceeds PERCENT."),
                      QStringLiteral("PERCENT")});
}

// Returns at the first bad option, when some fields may already be filled, so the object is of no
// use after kUsage.
int BuildOutputs::read(const QCommandLineParser& parser, const CliIo& io)
{
    // Ties an option to the field that takes its value, so that one loop applies the same checks
    // to all four.
    struct Named
    {
        const char* option;
        QString* value;
    };
    const std::vector<Named> outputs{
        {"report", &m_report}, {"header", &m_header}, {"map", &m_map}, {"depfile", &m_depfile}};
    int toStdout = 0;
    for (const Named& o : outputs) {
        const QString option = QLatin1String(o.option);
        if (!parser.isSet(option))
            continue;
        *o.value = parser.value(option);
        // An empty name given on purpose (--report "") has to be refused here: later an empty
        // field reads as "not asked for" and the file would be left out without a word.
        if (o.value->isEmpty()) {
            io.error(QStringLiteral("--%1 needs a file name or '-'").arg(option));
            return kUsage;
        }
        if (*o.value == kStdout)
            ++toStdout;
    }
    // Two documents on one stream would run into each other. "--report - --map -" counts 2 and is
    // refused; "--report - --map a.svg" counts 1 and passes.
    if (toStdout > 1) {
        io.error(QStringLiteral("only one of --report, --header, --map and --depfile can be '-'"));
        return kUsage;
    }
    m_depfileMissing = parser.isSet(QStringLiteral("depfile-missing"));
    if (m_depfileMissing && m_depfile.isEmpty()) {
        io.error(QStringLiteral("--depfile-missing needs --depfile"));
        return kUsage;
    }
    if (parser.isSet(QStringLiteral("max-fill"))) {
        const QString text = parser.value(QStringLiteral("max-fill"));
        bool ok = false;
        const double limit = text.toDouble(&ok);
        if (!ok || !std::isfinite(limit) || limit < 0 || limit > 100) {
            io.error(QStringLiteral("--max-fill must be a percentage from 0 to 100, not '%1'")
                         .arg(text));
            return kUsage;
        }
        m_maxFill = limit;
    }
    return kSuccess;
}

// Names that are "-" are handed on as well; only outputs not asked for are left out.
void BuildOutputs::addOutputs(OutputGuard& guard) const
{
    const std::pair<const char*, const QString*> outputs[] = {{"--report", &m_report},
                                                              {"--header", &m_header},
                                                              {"--map", &m_map},
                                                              {"--depfile", &m_depfile}};
    for (const auto& [option, value] : outputs)
        if (!value->isEmpty())
            guard.addOutput(QLatin1String(option), *value);
}

bool BuildOutputs::usesStdout() const
{
    return m_report == kStdout || m_header == kStdout || m_map == kStdout || m_depfile == kStdout;
}

// Stops at the first failure: files written before it stay, and those after it are not tried. Each
// document is built only when its name is set.
bool BuildOutputs::write(const BuildReport& report, const CliIo& io) const
{
    if (!m_report.isEmpty() && !writeResultFile(m_report, buildReportJson(report), io))
        return false;
    if (!m_header.isEmpty() && !writeResultFile(m_header, flashMapHeader(report), io))
        return false;
    if (!m_map.isEmpty() && !writeResultFile(m_map, flashMapSvg(layOutFlashMap(report)), io))
        return false;
    return true;
}

int BuildOutputs::checkDepfileNames(const QString& imagePath, const QString& projectPath,
                                    const QStringList& pictures, const CliIo& io) const
{
    if (m_depfile.isEmpty())
        return kSuccess;
    QStringList names{imagePath, projectPath, m_report, m_header, m_map};
    names += pictures;
    for (const QString& name : names) {
        // Empty names and "-" never get into the rule, so they cannot spoil it. For the rest, an
        // empty result of makeEscaped marks a name that cannot be written.
        if (name.isEmpty() || name == kStdout || !makeEscaped(name).isEmpty())
            continue;
        io.error(QStringLiteral("--depfile: make cannot read the name '%1' (a line break in it)")
                     .arg(name));
        return kUsage;
    }
    return kSuccess;
}

bool BuildOutputs::writeDepfile(const QString& imagePath, const QString& projectPath,
                                const std::vector<BuildInput>& pictures, const CliIo& io) const
{
    if (m_depfile.isEmpty())
        return true;
    // The image is always a target, a side file only when it is a real file: with "--report r.json
    // --map -" the targets are the image and r.json.
    QStringList targets{imagePath};
    for (const QString* side : {&m_report, &m_header, &m_map})
        if (!side->isEmpty() && *side != kStdout)
            targets << *side;
    // The project has to stay first: the list of empty rules below is cut from this one by
    // position.
    QStringList prerequisites{projectPath};
    // Holds paths that were neither read nor found on disk. A path that exists but has no known
    // file goes into neither list.
    QStringList missing;
    QSet<QString> seen;
    for (const BuildInput& picture : pictures) {
        if (seen.contains(picture.path))
            continue;
        seen.insert(picture.path);
        // A picture its reader opened; one that is not there is left out, as make would
        // otherwise stop for want of a rule to make it.
        if (picture.file.known())
            prerequisites << picture.path;
        else if (!QFileInfo::exists(picture.path))
            missing << picture.path;
    }
    QStringList phony;
    // mid(1) drops the project, which gets no empty rule. Prerequisites {p, a.png, b.png} and
    // missing {c.png} give {a.png, b.png, c.png}.
    if (m_depfileMissing)
        phony = prerequisites.mid(1) + missing;
    QString unwritable;
    const QByteArray rule = dependencyRule(targets, prerequisites, phony, &unwritable);
    // An empty rule is the sign of failure; unwritable then holds the name that caused it.
    if (rule.isEmpty()) {
        io.error(QStringLiteral("%1: cannot write '%2' in a make rule")
                     .arg(QDir::toNativeSeparators(m_depfile), unwritable));
        return false;
    }
    return writeResultFile(m_depfile, rule, io);
}

bool BuildOutputs::overFill(const BuildReport& report, const CliIo& io) const
{
    // Only more than the limit counts: 80 percent used with --max-fill 80 passes.
    if (!m_maxFill || !(static_cast<double>(report.percent) > *m_maxFill))
        return false;
    // The limit in bytes serves the message only, not the decision. It is rounded down for
    // display: half of 1001 bytes is 500.5 and would show as 500.
    const double limitBytes = *m_maxFill * static_cast<double>(flash::kImageSize) / 100.0;
    io.error(QStringLiteral("%1: memory used %2% (%3 bytes) exceeds "
                            "--max-fill %4% (%5 bytes)")
                 .arg(QDir::toNativeSeparators(report.output))
                 .arg(static_cast<double>(report.percent), 0, 'f', 2)
                 .arg(groupedNumber(report.finalAddr))
                 .arg(*m_maxFill)
                 .arg(groupedNumber(static_cast<std::uint64_t>(std::floor(limitBytes)))));
    return true;
}

// The error text comes from writeOutputFile and is printed as it stands, so callers add no message
// of their own.
bool writeResultFile(const QString& path, const QByteArray& bytes, const CliIo& io)
{
    if (path == kStdout)
        std::fflush(io.out); // what was printed before goes first
    QString error;
    if (!writeOutputFile(path, bytes, &error)) {
        io.error(error);
        return false;
    }
    return true;
}

} // namespace tessarom::cli
