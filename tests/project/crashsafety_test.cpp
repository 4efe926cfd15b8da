// SPDX-License-Identifier: MIT
// A writer killed (SIGKILL) at random moments in the middle of saving the parameter file or
// writing the flash image: afterwards the file is always one whole save, never a torn one,
// and a file that did not exist before is either whole or absent.
#include "app/prompter.h"
#include "crashpattern.h"
#include "filehelpers.h"
#include "project/parameterfile.h"
#include "project/parameterimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <cstring>

using namespace tessarom;
using tessarom::test::readAll;

namespace {

constexpr int kRounds = 25;

QByteArray expectedParameterFile(std::uint32_t g)
{
    QByteArray b(static_cast<qsizetype>(layout::kFileSize), Qt::Uninitialized);
    crash::fillPattern(reinterpret_cast<std::uint8_t*>(b.data()),
                       static_cast<std::size_t>(b.size()), g, crash::kParameterGenerationAt);
    return b;
}

QByteArray expectedFlashFile(std::uint32_t g)
{
    const std::uint32_t finalAddr = crash::flashFinalAddr(g);
    QByteArray b(static_cast<qsizetype>(0x10000 + finalAddr), Qt::Uninitialized);
    auto* p = reinterpret_cast<std::uint8_t*>(b.data());
    crash::fillPattern(p, static_cast<std::size_t>(b.size()), g, crash::kFlashGenerationAt);
    const std::uint8_t tag[4] = {0x85, 0x00, 0x83, 0x00};
    std::memcpy(p + 2, tag, 4);
    for (int k = 0; k < 4; ++k)
        p[12 + k] = static_cast<std::uint8_t>(finalAddr >> (8 * k));
    return b;
}

} // namespace

class CrashSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLeavesAWholeFile_data();
    void killedWriterLeavesAWholeFile();
};

void CrashSafetyTest::killedWriterLeavesAWholeFile_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("startsWithFile");
    QTest::newRow("parameter file") << QStringLiteral("parameter") << true;
    QTest::newRow("flash image over an old one") << QStringLiteral("flash") << true;
    QTest::newRow("flash image, new file") << QStringLiteral("flash") << false;
}

void CrashSafetyTest::killedWriterLeavesAWholeFile()
{
    QFETCH(QString, mode);
    QFETCH(bool, startsWithFile);
    const bool parameter = mode == QLatin1String("parameter");
    const auto expected = [parameter](std::uint32_t g) {
        return parameter ? expectedParameterFile(g) : expectedFlashFile(g);
    };
    const std::size_t at = parameter ? crash::kParameterGenerationAt : crash::kFlashGenerationAt;

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path =
        dir.filePath(parameter ? QStringLiteral("varnholt.pa") : QStringLiteral("image.bin"));
    QRandomGenerator random(20261221);
    std::uint32_t last = 0; // the last generation known to be whole on disk
    int killedMidWrite = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (!startsWithFile)
            QFile::remove(path);
        else if (round == 0) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(expected(0));
        }
        QProcess writer;
        writer.start(QStringLiteral(TESSAROM_CRASHWRITER), {mode, path});
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
        // Kill after a random number of finished saves and a random part of the next one.
        const int saves = static_cast<int>(random.bounded(4));
        int seen = -1; // "ready" first
        // The parameter writer counts on from the file's save, the flash writer from 1.
        std::uint32_t announced = parameter ? last : 0;
        bool announcedAny = false;
        while (seen < saves) {
            QVERIFY2(writer.waitForReadyRead(10000),
                     qPrintable(QString::fromLocal8Bit(writer.readAllStandardError())));
            while (writer.canReadLine()) {
                const QByteArray line = writer.readLine().trimmed();
                if (line.startsWith("saved ")) {
                    announced = line.mid(6).toUInt();
                    announcedAny = true;
                }
                ++seen;
            }
        }
        QThread::usleep(random.bounded(4000u));
        writer.kill();
        QVERIFY(writer.waitForFinished(10000));
        // Saves that finished before the kill but were not read yet.
        for (const QByteArray& line : writer.readAllStandardOutput().split('\n'))
            if (line.startsWith("saved ")) {
                announced = line.mid(6).trimmed().toUInt();
                announcedAny = true;
            }

        const QByteArray content = readAll(path);
        if (!startsWithFile && content.isEmpty() && !announcedAny) {
            QVERIFY(
                !QFile::exists(path)); // killed before the first write finished: absent, not empty
            continue;
        }
        QVERIFY2(content.size() >= static_cast<qsizetype>(at + 4),
                 qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(content.size())));
        const std::uint32_t g = crash::generationAt(content, at);
        // The file holds the last announced save, the one that finished just before the kill,
        // or, when this round announced none, the old file.
        QVERIFY2(g == announced || g == announced + 1 ||
                     (!announcedAny && startsWithFile && g == last),
                 qPrintable(QStringLiteral("round %1: generation %2 after %3 was announced")
                                .arg(round)
                                .arg(g)
                                .arg(announced)));
        QVERIFY2(content == expected(g),
                 qPrintable(QStringLiteral("round %1: generation %2 is torn (%3 bytes)")
                                .arg(round)
                                .arg(g)
                                .arg(content.size())));
        killedMidWrite += g == announced || g == last ? 1 : 0;
        last = g;
    }
    const QString target = QFileInfo(path).fileName();
    if (parameter) {
        // The next holder of the project's lock removes what the killed saves left, and
        // the lock file goes with the holder: nothing but the project remains.
        {
            RecordingPrompter prompter;
            ParameterFile file(prompter);
            ParameterImage image;
            QVERIFY(file.LoadParameterFile(path, image));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{target});
    } else {
        // An output has no lock: a kill can leave the writer's temporary ("<name>.XXXXXX").
        const QRegularExpression temporary(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(target) + QStringLiteral("\\.\\w{6}")));
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(name == target || temporary.match(name).hasMatch(), qPrintable(name));
    }
    qInfo("%d of %d rounds left a save unfinished", killedMidWrite, kRounds);
}

QTEST_GUILESS_MAIN(CrashSafetyTest)
#include "crashsafety_test.moc"
