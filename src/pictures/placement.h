// SPDX-License-Identifier: MIT
#pragma once

#include "pictures/decoderesult.h"
#include "pictures/lcdviewstate.h"

#include <cstdio>

namespace tessarom {

class Prompter;
struct PictureAhead;
struct PictureBuffers;
struct ReaderMemory;

// What decoding and placement work on: the picture buffers, the LCD view, and where a
// repaint request, the BMP reader's prompt and the PNG trace lines go.
struct PictureCanvas
{
    PictureCanvas(PictureBuffers& buffers_, LcdViewState& view_, RepaintSink* repaint_ = nullptr,
                  Prompter* prompter_ = nullptr, std::FILE* pngTrace_ = nullptr)
        : buffers(buffers_), view(view_), repaint(repaint_), prompter(prompter_),
          pngTrace(pngTrace_)
    {
    }

    PictureBuffers& buffers;
    LcdViewState& view;
    RepaintSink* repaint = nullptr;
    Prompter* prompter = nullptr; // "Open file error bmp!"
    std::FILE* pngTrace = nullptr;
    // Where the readers work, when set (for the length of a build); else they allocate.
    ReaderMemory* readerMemory = nullptr;
    // Read only what tells whether a picture decodes, and its size and type (probePicture):
    // where the header tells, no pixel is written, and a build stores the picture table's
    // entries but no picture data. For a pass that keeps only where each picture would go.
    bool headersOnly = false;
};

// Picks the reader by the path's ending (case matters) and decodes into FrameBuffer (single
// picture) or StagingBuffer (message mode). A picture whose size was read sets the view's
// picture size and position and the descriptor's size and type; in message mode it is then
// placed (BMP, JPEG) or blended (PNG) onto the frame. Asks for no repaint. Returns the
// reader's result, status NotOpened with a reason when no reader was chosen.
// With `ahead` (decodeAhead of the same path), the reader's work is taken from there
// instead of reading the file again; buffers, messages and trace end up the same.
DecodeResult decodePicture(PictureCanvas& canvas, const QString& path,
                           PictureDescriptor& descriptor, const PictureAhead* ahead = nullptr);

// True when decodePicture has a reader for the path's ending (".bmp", ".jpg", ".jpeg", ".png").
bool hasPictureReader(const QString& path);

void PlacePicture(PictureCanvas& canvas);
void BlendPicture(PictureCanvas& canvas);
// Fills the screen area of both 32-bit buffers with the background and asks for a repaint.
void ClearFrame(PictureCanvas& canvas);
// Asks the repaint sink, if any, to repaint.
void requestRepaint(PictureCanvas& canvas);

} // namespace tessarom
