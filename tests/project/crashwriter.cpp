// SPDX-License-Identifier: MIT
// Helper of crashsafety_test: saves the parameter file or writes the flash image over and
// over, each time with the next generation's content, until it is killed.
//   tessarom_crashwriter parameter <path>   (the file must exist)
//   tessarom_crashwriter flash <path>
// Prints "ready" before the first save and "saved <generation>" after each one.
#include "app/prompter.h"
#include "crashpattern.h"
#include "flash/flashimage.h"
#include "flash/flashoutput.h"
#include "project/parameterfile.h"

#include <QString>
#include <cstdio>
#include <cstring>

using namespace tessarom;

namespace {

int saveParameterFiles(const QString& path)
{
    RecordingPrompter prompter;
    ParameterFile file(prompter);
    ParameterImage image;
    if (!file.LoadParameterFile(path, image)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
        return 1;
    }
    const std::uint32_t first =
        crash::generationAt(
            QByteArray::fromRawData(reinterpret_cast<const char*>(image.bytes().data()), 4),
            crash::kParameterGenerationAt) +
        1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::uint32_t g = first;; ++g) {
        crash::fillPattern(image.bytes().data(), image.bytes().size(), g,
                           crash::kParameterGenerationAt);
        if (!file.SaveParameterFile(image)) {
            std::fprintf(stderr, "save failed: %s\n",
                         qPrintable(prompter.messages.join(QLatin1Char('\n'))));
            return 1;
        }
        std::printf("saved %u\n", g);
        std::fflush(stdout);
    }
}

int writeFlashImages(const QString& path)
{
    FlashImage image;
    std::printf("ready\n");
    std::fflush(stdout);
    for (std::uint32_t g = 1;; ++g) {
        crash::fillPattern(image.data(), flash::kImageSize, g, crash::kFlashGenerationAt);
        QString error;
        if (!writeFlashOutput(image, crash::flashFinalAddr(g), path, &error)) {
            std::fprintf(stderr, "write failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("saved %u\n", g);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessarom_crashwriter parameter|flash <path>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "parameter") == 0)
        return saveParameterFiles(path);
    if (std::strcmp(argv[1], "flash") == 0)
        return writeFlashImages(path);
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
