#pragma once
// Drawing objects by handle: pens and brushes over Qt's, and the system colour table.
// Handles are small numbers, never pointers; 0 is no object. Only the user-interface thread
// uses them.

#include <QBrush>
#include <QPen>
#include <array>
#include <cstdint>

namespace vorlap {

using HGDIOBJ = std::uintptr_t;

// A solid pen (style 0) or no pen (style 5) of a width and colour number; width 0 draws one
// pixel whatever the scale.
HGDIOBJ W32_CREATEPEN(int style, int width, long colour);
HGDIOBJ W32_CREATESOLIDBRUSH(long colour);
// Deletes an object; false for a handle that names none.
bool W32_DELETEOBJECT(HGDIOBJ object);

// The Qt object behind a handle; nullptr when the handle is not of that kind.
const QPen* gdiPen(HGDIOBJ object);
const QBrush* gdiBrush(HGDIOBJ object);

// The system colour of an index (0 to 30) as a colour number; 0 for other indexes. The table
// can be replaced, for tests or to follow the desktop's palette.
inline constexpr int kSysColorCount = 31;
long W32_GETSYSCOLOR(int index);
void setSysColorTable(const std::array<long, kSysColorCount>& colours);
const std::array<long, kSysColorCount>& defaultSysColorTable();

QColor qColorOf(long colour);

} // namespace vorlap
