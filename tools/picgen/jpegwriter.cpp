// SPDX-License-Identifier: MIT
#include "jpegwriter.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace tessarom::picgen {

namespace {

// Compresses pictures to JPEG in memory through libjpeg. jpegFile flattens the picture into
// interleaved samples, fills this job and passes it to runJpegWrite, which drives the compressor.
// A libjpeg error reaches errorExit, which recovers the job from the embedded error manager and
// jumps back into runJpegWrite, so failure comes out as a plain false.
struct JpegWriteJob
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    int width, height, components;
    J_COLOR_SPACE space;
    int quality;
    bool progressive;
    const JSAMPLE* samples; // width * components a row, top row first
    unsigned char* output;  // malloc'd by jpeg_mem_dest
    unsigned long outputSize;
};

// libjpeg requires that this handler never return, and its default one ends the process. Since
// cinfo->err points at the manager member, subtracting that member's offset yields the enclosing
// job, which must therefore hold the manager by value.
[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* job = reinterpret_cast<JpegWriteJob*>(reinterpret_cast<char*>(cinfo->err) -
                                                offsetof(JpegWriteJob, manager));
    std::longjmp(job->jump, 1);
}

// Replaces the default handler, which prints messages to stderr.
void silent(j_common_ptr) {}

// Keeps to plain C data, because longjmp skips destructors; the sample vector lives in the caller
// for that reason.
bool runJpegWrite(JpegWriteJob* job)
{
    // Must come before jpeg_create_compress, which can itself report an error. The two overrides
    // follow because jpeg_std_error fills in every handler.
    job->cinfo.err = jpeg_std_error(&job->manager);
    job->manager.error_exit = errorExit;
    job->manager.output_message = silent;
    // setjmp returns 0 on the direct call and 1 when errorExit jumps here, so this branch is the
    // cleanup for a failure in any later step.
    if (setjmp(job->jump)) {
        jpeg_destroy_compress(&job->cinfo);
        return false;
    }
    jpeg_create_compress(&job->cinfo);
    jpeg_mem_dest(&job->cinfo, &job->output, &job->outputSize);
    job->cinfo.image_width = static_cast<JDIMENSION>(job->width);
    job->cinfo.image_height = static_cast<JDIMENSION>(job->height);
    job->cinfo.input_components = job->components;
    job->cinfo.in_color_space = job->space;
    // The defaults depend on in_color_space, so that is set first. Quality and progression come
    // after, since this call would reset them.
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, job->quality, TRUE);
    if (job->progressive)
        jpeg_simple_progression(&job->cinfo);
    jpeg_start_compress(&job->cinfo, TRUE);
    const std::size_t stride =
        static_cast<std::size_t>(job->width) * static_cast<std::size_t>(job->components);
    // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        // The library's row type is not const, though the compressor only reads the samples.
        JSAMPROW row = const_cast<JSAMPLE*>(job->samples + job->cinfo.next_scanline * stride);
        jpeg_write_scanlines(&job->cinfo, &row, 1);
    }
    // Writes out the remaining data and sets the final output pointer and size, so it must precede
    // the destroy call.
    jpeg_finish_compress(&job->cinfo);
    jpeg_destroy_compress(&job->cinfo);
    return true;
}

} // namespace

QByteArray jpegFile(const Picture& picture, const JpegFormat& format)
{
    const int components = format.colour == JpegColour::Grey   ? 1
                           : format.colour == JpegColour::Cmyk ? 4
                                                               : 3;
    std::vector<JSAMPLE> samples;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Rgba c = picture.at(x, y);
            // The weights add up to 1000, so white stays 255; 250,200,40 gives 196710 / 1000 =
            // 196.
            if (components == 1)
                samples.push_back(static_cast<JSAMPLE>((c.r * 299 + c.g * 587 + c.b * 114) / 1000));
            else if (components == 3)
                samples.insert(samples.end(), {c.r, c.g, c.b});
            else
                samples.insert(samples.end(), {c.r, c.g, c.b, c.a});
        }
    // Zeroing matters: a null output with size 0 makes jpeg_mem_dest allocate its own buffer.
    JpegWriteJob job{};
    job.width = picture.width();
    job.height = picture.height();
    job.components = components;
    job.space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    job.quality = format.quality;
    job.progressive = format.progressive;
    job.samples = samples.data();
    const bool ok = runJpegWrite(&job);
    QByteArray bytes;
    // This constructor copies the data, so the malloc'd buffer can be freed afterwards.
    if (ok)
        bytes = QByteArray(reinterpret_cast<const char*>(job.output),
                           static_cast<qsizetype>(job.outputSize));
    std::free(job.output);
    return bytes;
}

} // namespace tessarom::picgen
