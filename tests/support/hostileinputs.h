// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"

#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarom::hostile {

enum class PictureFormat
{
    Bmp,
    Png,
    Jpeg
};

// One picture file and what its reader must make of it. Shared by the bad-input test and the
// fuzz seed corpora.
struct PictureCase
{
    std::string name; // letters, digits and '_' (a test name)
    PictureFormat format;
    QByteArray bytes;
    DecodeStatus status;
    std::uint32_t width = 0; // checked for SizeOnly and Decoded
    std::uint32_t height = 0;
    std::uint16_t type = 0;       // checked for Decoded
    const char* reason = nullptr; // part of the reason, for refusals; nullptr: any
    bool checkFirstPixel = false;
    std::uint32_t firstPixel = 0; // FrameBuffer[0] as blue, green, red, alpha (Bgra)
};

std::vector<PictureCase> bmpCases();
std::vector<PictureCase> pngCases();
std::vector<PictureCase> jpegCases();
std::vector<PictureCase> everyPictureCase();

// A 1x1 black RGB PNG whose image data inflates to `inflated` zero bytes (at least 4): the
// pixel's row comes first, the rest is compressed data beyond what the picture needs. About
// 1 KiB of file for every MiB inflated.
QByteArray inflatingPng(std::uint64_t inflated);

// The 5 x 3 picture most cases are made from; its top-left pixel is (200, 100, 50, 255).
constexpr std::uint32_t kSampleWidth = 5;
constexpr std::uint32_t kSampleHeight = 3;

} // namespace tessarom::hostile
