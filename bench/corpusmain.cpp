// SPDX-License-Identifier: MIT
// bench_corpus FOLDER [NAME...]: writes the benchmark projects (all when no name is given) into
// FOLDER/NAME, each with varnholt.pa and Tessarom/pics.
#include "corpus.h"

#include <QCoreApplication>
#include <cstdio>

using namespace tessarom::bench;

// Returns 2 when no folder is given and 1 at the first corpus that fails; corpora written before
// it stay on disk and later ones are not tried.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_corpus FOLDER [%s...]\n",
                     qPrintable(corpusNames().join(QLatin1Char('|'))));
        return 2;
    }
    // Taking the folder out of args leaves only corpus names, which the emptiness test on the next
    // line relies on.
    const QString folder = args.takeFirst();
    const QStringList names = args.isEmpty() ? corpusNames() : args;
    for (const QString& name : names) {
        CorpusSummary summary;
        QString error;
        if (!writeCorpus(name, folder + QLatin1Char('/') + name, &summary, &error)) {
            std::fprintf(stderr, "bench_corpus: %s\n", qPrintable(error));
            return 1;
        }
        // The casts match %llu on platforms where std::uint64_t is a different type, such as
        // unsigned long.
        std::printf("%-7s %4d icons, %5d files, %9llu pixels, %8llu bytes of flash data\n",
                    qPrintable(name), summary.icons, static_cast<int>(summary.pictures.size()),
                    static_cast<unsigned long long>(summary.pixels),
                    static_cast<unsigned long long>(summary.dataBytes));
    }
    return 0;
}
