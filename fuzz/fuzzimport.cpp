// SPDX-License-Identifier: MIT
// JSON import of the fuzzer's bytes: a refusal leaves the image alone; an accepted project
// exports and imports again to the same image.
#include "project/parameterimage.h"
#include "project/projectjson.h"

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

using namespace tessarom;

namespace {

[[noreturn]] void abortWith(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ParameterImage image;
    static ParameterImage before;
    // A recognisable image, so that a refused import that wrote into it shows.
    image.bytes().fill(0xC3);
    before.bytes().fill(0xC3);
    QString error;
    const QByteArray json =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!importProjectJson(json, image, &error)) {
        if (image.bytes() != before.bytes())
            abortWith("a refused import changed the image");
        if (error.isEmpty())
            abortWith("a refused import without a reason");
        return 0;
    }
    static ParameterImage again;
    QString againError;
    if (!importProjectJson(exportProjectJson(image), again, &againError)) {
        std::fprintf(stderr, "%s\n", againError.toUtf8().constData());
        abortWith("the export of an imported project does not import");
    }
    if (again.bytes() != image.bytes())
        abortWith("import, export, import changes the image");
    return 0;
}
