#pragma once
// Where everything sits on the main window, in twips (1440 to the inch),
// from the top-left corner of the client area.  Pixels follow from the
// screen's logical resolution, so the layout holds at any scale.
#include <QColor>
#include <QtGlobal>

namespace vorlip::ui {

inline constexpr double kTwipsPerInch = 1440.0;

// The summary drawn on the window uses window units: one twip across, and a
// vertical unit of this many twips (the band under the summary line is then
// as tall as the line itself).
inline constexpr double kVerticalUnitTwips = 1.070896;

inline int TwipsToPixels(int twips, int dpi) { return qRound(twips * dpi / kTwipsPerInch); }

struct TwipsRect {
  int left, top, width, height;
};

// The restored window, frame and title included.
inline constexpr int kWindowWidthTwips = 11640;
inline constexpr int kWindowHeightTwips = 7740;

inline constexpr TwipsRect kTypeLabel{120, 120, 495, 255};
inline constexpr TwipsRect kTypeBox{600, 120, 495, 315};
inline constexpr TwipsRect kPathBox{1200, 120, 9615, 315};
inline constexpr TwipsRect kFileListFrame{720, 960, 2895, 6735};
inline constexpr TwipsRect kFileList{960, 1440, 2415, 5940};
inline constexpr TwipsRect kCopyFrame{3960, 2160, 4095, 2055};
inline constexpr TwipsRect kChosenNameBox{4680, 2640, 2655, 375};
inline constexpr TwipsRect kCopyButton{4680, 3480, 2655, 375};
inline constexpr TwipsRect kEntrySlotList{10320, 960, 375, 270};

struct TwipsLine {
  int x1, y1, x2, y2;
  int width;  // pixels
};
inline constexpr TwipsLine kTopRule{0, 0, 10800, 0, 3};
inline constexpr TwipsLine kPathRule{0, 840, 10800, 840, 2};

inline const QColor kBoxBackground{0xFF, 0xC0, 0x80};   // the type and path boxes
inline const QColor kListBackground{0xFF, 0xE0, 0xC0};  // the file list and the chosen name

// Controls take the classic dialog size; the drawn summary has its own font.
inline constexpr double kControlPointSize = 8.25;
inline constexpr double kDrawingPointSize = 8.25;
inline constexpr const char* kDrawingFamily = "Courier New";

}  // namespace vorlip::ui
