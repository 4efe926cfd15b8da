// SPDX-License-Identifier: MIT
#include "cli/buildoutputs.h"

#include "flash/buildreport.h"
#include "flash/flashheader.h"
#include "flash/flashimage.h"
#include "flash/flashmap.h"
#include "flash/flashmapsvg.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <utility>
#include <vector>

namespace tessarom::cli {

namespace {

const QString kStdout = QStringLiteral("-");

// The file a path names, links followed where it exists.
QString FileIdentity(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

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
    parser.addOption({QStringLiteral("max-fill"),
                      QStringLiteral("Exit with status 4 when the memory used exceeds PERCENT."),
                      QStringLiteral("PERCENT")});
}

int BuildOutputs::read(const QCommandLineParser& parser, const CliIo& io, const QString& imagePath,
                       const QString& projectPath)
{
    const auto usage = [&io](const QString& text) {
        io.diagnostic(QStringLiteral("tessarom-cli build: %1").arg(text));
        return kUsage;
    };
    struct Named
    {
        const char* option;
        QString* value;
    };
    const std::vector<Named> outputs{{"report", &m_report}, {"header", &m_header}, {"map", &m_map}};
    std::vector<std::pair<QString, QString>> files{
        {FileIdentity(imagePath), QStringLiteral("--output")},
        {FileIdentity(projectPath), QStringLiteral("--project")}};
    int toStdout = 0;
    for (const Named& o : outputs) {
        const QString option = QLatin1String(o.option);
        if (!parser.isSet(option))
            continue;
        *o.value = parser.value(option);
        if (o.value->isEmpty())
            return usage(QStringLiteral("--%1 needs a file name or '-'").arg(option));
        if (*o.value == kStdout) {
            ++toStdout;
            continue;
        }
        const QString identity = FileIdentity(*o.value);
        for (const auto& [file, owner] : files)
            if (file == identity)
                return usage(QStringLiteral("--%1 %2 names the same file as %3")
                                 .arg(option, QDir::toNativeSeparators(*o.value), owner));
        files.emplace_back(identity, QStringLiteral("--") + option);
    }
    if (toStdout > 1)
        return usage(QStringLiteral("only one of --report, --header and --map can be '-'"));
    if (parser.isSet(QStringLiteral("max-fill"))) {
        const QString text = parser.value(QStringLiteral("max-fill"));
        bool ok = false;
        const double limit = text.toDouble(&ok);
        if (!ok || !std::isfinite(limit) || limit < 0 || limit > 100)
            return usage(QStringLiteral("--max-fill must be a percentage from 0 to 100, not '%1'")
                             .arg(text));
        m_maxFill = limit;
    }
    return kSuccess;
}

bool BuildOutputs::usesStdout() const
{
    return m_report == kStdout || m_header == kStdout || m_map == kStdout;
}

bool BuildOutputs::write(const BuildReport& report, const CliIo& io) const
{
    if (!m_report.isEmpty() && !WriteResultFile(m_report, BuildReportJson(report), io))
        return false;
    if (!m_header.isEmpty() && !WriteResultFile(m_header, FlashMapHeader(report), io))
        return false;
    if (!m_map.isEmpty() && !WriteResultFile(m_map, FlashMapSvg(LayOutFlashMap(report)), io))
        return false;
    return true;
}

bool BuildOutputs::overFill(const BuildReport& report, const CliIo& io) const
{
    if (!m_maxFill || !(static_cast<double>(report.percent) > *m_maxFill))
        return false;
    const double limitBytes = *m_maxFill * static_cast<double>(flash::kImageSize) / 100.0;
    io.diagnostic(QStringLiteral("tessarom-cli build: %1: memory used %2% (%3 bytes) exceeds "
                                 "--max-fill %4% (%5 bytes)")
                      .arg(QDir::toNativeSeparators(report.output))
                      .arg(static_cast<double>(report.percent), 0, 'f', 2)
                      .arg(GroupedNumber(report.finalAddr))
                      .arg(*m_maxFill)
                      .arg(GroupedNumber(static_cast<std::uint64_t>(std::floor(limitBytes)))));
    return true;
}

bool WriteResultFile(const QString& path, const QByteArray& bytes, const CliIo& io)
{
    if (path == kStdout) {
        const bool written =
            std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), io.out) ==
            static_cast<std::size_t>(bytes.size());
        if (std::fflush(io.out) != 0 || !written) {
            io.diagnostic(QStringLiteral("tessarom-cli build: standard output: write error"));
            return false;
        }
        return true;
    }
    // QSaveFile renames its temporary file over the target: a device or FIFO named here
    // would be replaced by a regular file.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        io.diagnostic(QStringLiteral("tessarom-cli build: %1: not a regular file")
                          .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        io.diagnostic(QStringLiteral("tessarom-cli build: %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    return true;
}

} // namespace tessarom::cli
