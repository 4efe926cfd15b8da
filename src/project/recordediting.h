// SPDX-License-Identifier: MIT
#pragma once

#include "project/parameterimage.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace tessarom {

// The editor's mode, as m_msgMode holds it: 0 icons, 1 messages; other values do nothing.
enum RecordMode : int
{
    kIconMode = 0,
    kMessageMode = 1,
};

namespace editing {
constexpr int kMaxDescriptionLength = 8;
constexpr int kMaxPicturePathLength = 119; // MaxPicturePathLength
constexpr std::uint32_t kScreenWidthLimit = 1920;
constexpr std::uint32_t kScreenHeightLimit = 1080;
constexpr int kMessageRows = 25;

constexpr const char* kNoModeMessage = "Please define a mode of the editor\r\n";
constexpr const char* kDescriptionTooLongMessage =
    "description length >8, please reduce the length";
constexpr const char* kIconTableFullMessage = "icon table is full (1023 icons)";
constexpr const char* kMessageTableFullMessage = "message table is full (511 messages)";
constexpr const char* kPositionLog =
    "illegal parameter of start addr! (x+width <= 1920 and y+height <= 1080";
constexpr const char* kPathNotUnderRootMessage =
    "file path error,the picture didn't in the system file path!";
constexpr const char* kPathTooLongMessage = "file path is too long!";
} // namespace editing

// Cell text read like _wtoi: leading blanks, an optional sign, decimal digits up to the first
// other character; no digits give 0. Values beyond int clamp to INT_MAX / INT_MIN.
int parseCellInt(const QString& text);

// "%6d-" of number followed by description, as the record list shows an entry.
QString recordListEntryText(int number, const QString& description);
// How many entries the record list shows for a count.
int recordListLimit(int count);

// A description of at most 8 characters is accepted by "New Icon".
bool descriptionAccepted(const QString& description);

// "New Icon" offering number n: false with the table-full message when record n would lie
// outside the table of the mode (icon 1024, message 512), or for a mode other than 0 and 1.
bool newRecordFits(int mode, int n, QString* message);

// The data part of adding: Number = n, Description cleared then written, the count set to
// listEntries (the record list's entry count after the new entry). Nothing is written when n
// lies outside 1..1023 (icons) or 1..511 (messages); returns whether it was written.
bool AddIconRecord(ParameterImage& image, int n, const QString& description, int listEntries);
bool AddMessageRecord(ParameterImage& image, int n, const QString& description, int listEntries);

// Copies record a over record a - 1 and lowers the copy's Number by one (a in 2..table end).
void ShiftRecordDown(ParameterImage& image, int mode, int a);

// "Delete" of record k in the table of mode. Count 0 or k 0 does nothing; 1 <= k <= count
// moves the records after k down; k > count removes the last record. The record falling out
// of use is cleared and the count lowered. A count beyond the table counts as the table's
// last record (the count becomes that record's number - 1). Returns whether anything changed.
bool removeRecord(ParameterImage& image, int mode, int k);

// Whether record k of the mode's table may be edited: 1..1023 icons, 1..511 messages.
// Record 0 is the table's header and is never written by an edit.
bool editableRecord(int mode, int k);

// The icon-mode position check, in unsigned 32-bit values without wrap-around:
// X + width <= 1920 and Y + height <= 1080. A negative X or Y is a huge value and fails.
bool iconPositionAccepted(int x, int y, std::uint32_t width, std::uint32_t height);

enum class PositionEdit
{
    Stored,      // XS, YS written (low 16 bits)
    OffScreen,   // check failed: log editing::kPositionLog, record unchanged
    NotEditable, // k is the header or outside the table: nothing written
};
PositionEdit writeIconPosition(ParameterImage& image, int k, int x, int y, std::uint32_t width,
                               std::uint32_t height);

// Message-mode write-back of the 25 value cells (column 1, index = row). Rows 1..23: a value
// of 65,536 or more is skipped, others stored as their low bits; row 1 TotalIcons (8 bits),
// rows 2..21 Icons[0..19], row 22 nothing, row 23 TimerDuration. Rows 0 and 24 are never
// read; missing rows are skipped. Returns false (nothing written) when k is not editable.
bool writeMessageCells(ParameterImage& image, int k, const QStringList& valueCells);

// The chosen picture's path relative to the "Tessarom" folder: the part after the first
// case-sensitive "Tessarom". False with the message when there is none or when the rest has
// 120 characters or more.
bool picturePathFromChosen(const QString& chosen, QString* rel, QString* errorMessage);

// Step 5 of a picture choice: PicturePath of icon k cleared, then rel written. False,
// nothing written, when k is not editable or rel has 120 characters or more.
bool writeIconPicturePath(ParameterImage& image, int k, const QString& rel);
// Step 8 of a picture choice: XS, YS, PictureWidth, PictureHeight of icon k (low 16 bits).
// False, nothing written, when k is not editable.
bool writeIconPlacement(ParameterImage& image, int k, std::uint32_t posX, std::uint32_t posY,
                        std::uint32_t width, std::uint32_t height);

} // namespace tessarom
