#pragma once
// What the palette's panels share: the seal colours and scales, the row heights of the layout,
// and the helpers that place controls, fill radio groups, pick fonts and format the read-outs.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "cl/cl.h"

namespace palette {

// Seal colours offered besides the colour dialog.
constexpr std::int32_t kRed = 0x0000FF;
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kBlue = 0xFF0000;

// Divisors of the millimetre read-outs: the name-seal scale, and the read-out's own divisor of
// the date-seal scale (15249; the resolution written at registration differs).
constexpr int kNameScale = 26000;
constexpr int kDateScale = 15249;
// Print scales of a bitmap seal, pixels per centimetre.
constexpr int kBitmapScaleName = 260;
constexpr int kBitmapScaleDate = 153;
constexpr int kSquareStep = 4;

// Row heights of the panels.
constexpr int kEditHeight = 18;
constexpr int kButtonHeight = 20;
constexpr int kTrackHeight = 20;
constexpr int kOneRowGroup = 31;
constexpr int kTwoRowGroup = 43;
constexpr int kSizeGroup = 38;

// The font-size buttons have no bound; the size only stays within an int32.
int Grown(int size, int by);
std::uint8_t StyleBits(unsigned style);

// Copies a record's text block font into a working font. The dialog's height is kept while
// face and size stay (a font chosen at 10.5 points reopens at 10.5).
void SetWorkingFont(cl::FontDialog& font, const std::string& face, int size, std::uint8_t style);

// Shows a font dialog on a copy of the working font; the working font takes the choice on OK,
// unless the palette no longer edits the window the dialog was opened for.
bool PickFont(cl::FontDialog& font, const std::function<bool()>& stillEdited);

// The item of 赤, 黒, 青, 他 for a colour; the colour of the items 赤, 黒, 青 (false for 他 and
// for no selection).
int ColorItem(std::int32_t color);
bool ItemColor(int item, std::int32_t& color);

// Frame widths 6, 5, 4, 3 are the items 極太, 太, 中, 細.
int LineWidthItem(std::int32_t width);

void Put(cl::Window& control, int left, int top, int width, int height);
void PlaceLabel(cl::Label& label, int left, int rowTop, int rowHeight);
void SizeRow(cl::SpeedButton& b1, cl::SpeedButton& b2, cl::SpeedButton& b3, cl::SpeedButton& b4,
             cl::StaticText& readout, cl::UpDown& spinner, int top);
void PlaceItems(cl::RadioGroup& group, std::initializer_list<int> lefts);
void FitItems(cl::RadioGroup& group);
void FitColumn(cl::RadioGroup& group);
void MakeSunken(cl::StaticText& text);
void SetUpTrackBar(cl::TrackBar& bar, int min, int max);

// The millimetre read-out of a size position.
std::string SizeText(int position, int divisor);

}  // namespace palette
