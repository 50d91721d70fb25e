// Drawing of name and date seals, checked call by call on a recording canvas.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "SealFiles.h"
#include "fixed_date.h"
#include "recording_canvas.h"

namespace {

using Strings = std::vector<std::string>;

// Compared byte for byte with the font names in the records, so they must be in the same encoding.
const char kMincho[] = "ＭＳ 明朝";
const char kGothic[] = "ＭＳ ゴシック";

// The negative of INT_MIN does not fit in an int, so it is replaced by INT_MAX, one short of the
// true value.
int Negated(int v) { return v == INT_MIN ? INT_MAX : -v; }

// Stands in for a seal window: the overrides below send the drawing to a recording canvas and give
// it a view size, so the real drawing code runs without a window. Each recorded call keeps the
// pen, brush and font that were set when it was made.
class RecordingDocument : public TSealDocument {
 public:
  RecordingCanvas Canvas;
  int Width = 0, Height = 0;
  int Shown = 0;  // how often the window was told to show the image

  // Call this before changing fields, since it overwrites both records. It also sets the view
  // size, which is 0 by 0 until then.
  void NameSeal() {
    Kind = KindName;
    SetNewNameStamp(NameStamp, NameStampEx);
    Width = Height = NameViewSize;
  }
  void DateSeal() {
    Kind = KindDate;
    SetNewDateStamp(DateStamp, DateStampEx);
    Width = Height = DateViewSize;
  }
  // Keeps the drawing order, which the tests rely on to tell the texts apart.
  Strings TextsDrawn() const {
    Strings out;
    for (const auto& c : Canvas.Of("TextOut")) out.push_back(c.Text);
    return out;
  }

 protected:
  cl::Canvas* ImageCanvas() override { return &Canvas; }
  int ImageWidth() const override { return Width; }
  int ImageHeight() const override { return Height; }
  void ImageChanged() override { ++Shown; }
};

class Drawing : public ::testing::Test {
 protected:
  // The date line shows the current day, so the day is held at 7 May 2024 for as long as the
  // fixture lives. Without it the expected texts and their widths would change from day to day.
  FixedDate today_{2024, 5, 7};
  RecordingDocument doc;
};

}  // namespace

TEST_F(Drawing, ClearImagePaintsTheViewWhite) {
  doc.Width = 200;
  doc.Height = 120;
  // A finished drawing leaves the brush clear, and a fill with that brush would paint nothing.
  // ClearImage has to set the solid brush itself.
  doc.Canvas.State.BrushStyle = cl::BrushStyle::Clear;
  doc.ClearImage();
  ASSERT_EQ(Strings{"FillRect(0,0,200,120)"}, doc.Canvas.Described());
  EXPECT_EQ(RGB(255, 255, 255), doc.Canvas.Calls[0].State.BrushColor);
  EXPECT_EQ(cl::BrushStyle::Solid, doc.Canvas.Calls[0].State.BrushStyle);
  EXPECT_EQ(1, doc.Shown);
}

TEST_F(Drawing, NewNameSeal) {
  doc.NameSeal();
  doc.DrawNameStamp();
  // The centre is 297 / 2 = 148 and the half size 117, so the circle runs from 31 to 265. A
  // double-byte character at size 76 is 76 wide and starts at 148 - 38 = 110. Two rows are 152
  // high and start at (297 - 152) / 2 = 72; the second is 76 lower.
  const Strings expected = {"FillRect(0,0,297,297)", "Ellipse(31,31,265,265)", "TextOut(110,72,名)",
                            "TextOut(110,148,字)"};
  ASSERT_EQ(expected, doc.Canvas.Described());
  EXPECT_EQ(cl::BrushStyle::Solid, doc.Canvas.Calls[0].State.BrushStyle);
  const CanvasState& frame = doc.Canvas.Calls[1].State;
  EXPECT_EQ(255u, frame.PenColor);
  EXPECT_EQ(4, frame.PenWidth);
  // The clear brush keeps the inside of the frame as it was instead of filling it.
  EXPECT_EQ(cl::BrushStyle::Clear, frame.BrushStyle);
  for (int i = 2; i < 4; ++i) {
    const CanvasState& text = doc.Canvas.Calls[i].State;
    EXPECT_EQ(kMincho, text.FontName);
    EXPECT_EQ(76, text.FontSize);
    EXPECT_EQ(cl::FontBold, text.FontStyle);
    EXPECT_EQ(DEFAULT_CHARSET, text.FontCharset);
    EXPECT_EQ(255u, text.FontColor);
    EXPECT_EQ(cl::BrushStyle::Clear, text.BrushStyle);
  }
  // The clearing at the start of the drawing does not announce itself separately; the window hears
  // once, for the whole picture.
  EXPECT_EQ(1, doc.Shown);
}

TEST_F(Drawing, NameFrameShapes) {
  // Above 0 the value is the ellipse's width in percent of its height. At 80 each side moves in by
  // ((100 - 80) * 117 / 100) / 2 = 11, giving 42 and 254. At 120 the same sum is -11 and widens
  // the ellipse. Zero and below give the rounded square.
  const struct { int cp; const char* frame; } cases[] = {
      {100, "Ellipse(31,31,265,265)"},          {80, "Ellipse(42,31,254,265)"},
      {60, "Ellipse(54,31,242,265)"},           {0, "RoundRect(31,31,265,265,20,20)"},
      {-7, "RoundRect(31,31,265,265,20,20)"},   {120, "Ellipse(20,31,276,265)"},
      {1, "Ellipse(88,31,208,265)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cp);
    RecordingDocument d;
    d.NameSeal();
    d.NameStamp.CircleParameter = c.cp;
    // An empty first row ends the block at once, so only the fill and the frame are left to
    // compare.
    d.NameStamp.Text1[0] = '\0';
    d.DrawNameStamp();
    EXPECT_EQ((Strings{"FillRect(0,0,297,297)", c.frame}), d.Canvas.Described());
  }
}

TEST_F(Drawing, NameFrameSizeAndPen) {
  doc.NameSeal();
  doc.NameStamp.StampSize = 65;
  doc.NameStamp.LineWidth = 6;
  // Differs from a new seal's red, so the check shows that the pen takes its colour from the
  // record.
  doc.NameStamp.StampColor = 0xFF0000;
  doc.NameStamp.Text1[0] = '\0';
  doc.DrawNameStamp();
  ASSERT_EQ((Strings{"FillRect(0,0,297,297)", "Ellipse(83,83,213,213)"}), doc.Canvas.Described());
  EXPECT_EQ(6, doc.Canvas.Calls[1].State.PenWidth);
  EXPECT_EQ(0xFF0000u, doc.Canvas.Calls[1].State.PenColor);
}

// Rows end at the first empty one; each row is centred by itself, the block as a whole.
TEST_F(Drawing, NameTextRows) {
  struct Case {
    const char* rows[4];
    int size, space, ox, oy;
    Strings texts;
  };
  // The space between rows counts in the block's height, OffsetX moves to the right and OffsetY
  // moves up. Four rows of 20 with -10 between them are 50 high: (297 - 50) / 2 = 123, less 7
  // gives 116, and the next row is 10 lower. "A" is 10 wide, so it starts at 148 - 5 + 5 = 148.
  const Case cases[] = {
      {{"", "字", "", ""}, 76, 0, 0, 0, {}},
      {{"名", "", "三", ""}, 76, 0, 0, 0, {"TextOut(110,110,名)"}},
      {{"A", "BB", "CCC", "名字"}, 20, -10, 5, 7,
       {"TextOut(148,116,A)", "TextOut(143,126,BB)", "TextOut(138,136,CCC)", "TextOut(133,146,名字)"}},
      // A block taller than the view: (297 - 400) / 2 is -51, toward zero.
      {{"名", "字", "", ""}, 200, 0, 0, 0, {"TextOut(48,-51,名)", "TextOut(48,149,字)"}},
      {{"名", "字", "", ""}, 76, 50, -120, -120, {"TextOut(-10,167,名)", "TextOut(-10,293,字)"}},
  };
  for (const auto& c : cases) {
    RecordingDocument d;
    d.NameSeal();
    SetFieldText(d.NameStamp.Text1, c.rows[0]);
    SetFieldText(d.NameStamp.Text2, c.rows[1]);
    SetFieldText(d.NameStamp.Text3, c.rows[2]);
    SetFieldText(d.NameStamp.Text4, c.rows[3]);
    d.NameStamp.FontSize = c.size;
    d.NameStamp.TextSpace = c.space;
    d.NameStamp.OffsetX = c.ox;
    d.NameStamp.OffsetY = c.oy;
    d.DrawNameStamp();
    Strings texts;
    for (const auto& call : d.Canvas.Of("TextOut")) texts.push_back(call.Describe());
    EXPECT_EQ(c.texts, texts) << c.rows[0] << "|" << c.rows[1];
    // Rows after an empty one must leave no call at all, not even one with an empty text.
    EXPECT_EQ(2u + c.texts.size(), d.Canvas.Calls.size());  // clear, frame, the rows
  }
}

TEST_F(Drawing, SecondNameBlock) {
  doc.NameSeal();
  // The second block is centred in the view by itself, not placed under the first. At size 30 the
  // character starts at 148 - 15 - 4 = 129 and (297 - 30) / 2 - 3 = 130.
  SetFieldText(doc.NameStampEx.ExText1, "印");
  SetFieldText(doc.NameStampEx.ExText3, "無");  // after an empty row: not drawn
  SetFieldText(doc.NameStampEx.ExFontName, kGothic);
  doc.NameStampEx.ExFontSize = 30;
  doc.NameStampEx.ExFontStyle = cl::FontItalic;
  doc.NameStampEx.ExOffsetX = -4;
  doc.NameStampEx.ExOffsetY = 3;
  // The second block has no colour of its own here; it must follow this one.
  doc.NameStamp.StampColor = 0x123456;

  doc.DrawNameStamp();  // UseNameEX 0: the second block stays out
  EXPECT_EQ((Strings{"名", "字"}), doc.TextsDrawn());

  // Drops the calls of the first drawing, so the indexes below count from the second one's fill.
  doc.Canvas.Calls.clear();
  doc.NameStampEx.UseNameEX = 1;
  doc.DrawNameStamp();
  ASSERT_EQ((Strings{"FillRect(0,0,297,297)", "Ellipse(31,31,265,265)", "TextOut(110,72,名)",
                     "TextOut(110,148,字)", "TextOut(129,130,印)"}),
            doc.Canvas.Described());
  const CanvasState& ex = doc.Canvas.Calls[4].State;
  EXPECT_EQ(kGothic, ex.FontName);
  EXPECT_EQ(30, ex.FontSize);
  EXPECT_EQ(cl::FontItalic, ex.FontStyle);
  EXPECT_EQ(DEFAULT_CHARSET, ex.FontCharset);
  EXPECT_EQ(0x123456u, ex.FontColor);
  // The second block's font must not reach back to the rows of the first.
  EXPECT_EQ(kMincho, doc.Canvas.Calls[2].State.FontName);
}

TEST_F(Drawing, OtherKindsLeaveTheImageWhite) {
  // The view is cleared before the kind is looked at, so a wrong kind leaves a white picture and
  // not the previous seal.
  for (int kind : {0, 2, 3}) {
    RecordingDocument d;
    d.NameSeal();
    d.Kind = kind;
    d.DrawNameStamp();
    EXPECT_EQ(Strings{"FillRect(0,0,297,297)"}, d.Canvas.Described()) << kind;
  }
  for (int kind : {0, 1, 3}) {
    RecordingDocument d;
    d.DateSeal();
    d.Kind = kind;
    d.DrawDateStamp();
    EXPECT_EQ(Strings{"FillRect(0,0,350,350)"}, d.Canvas.Described()) << kind;
    // The white picture is still shown, or the window would keep the old one.
    EXPECT_EQ(1, d.Shown);
  }
}

TEST_F(Drawing, UpdatingLeavesThePictureUntouched) {
  doc.NameSeal();
  // While this is set, both draw methods return before the clearing, so a group of changes causes
  // neither calls nor flicker.
  doc.Updating = true;
  doc.DrawNameStamp();
  doc.Kind = KindDate;
  SetNewDateStamp(doc.DateStamp, doc.DateStampEx);
  doc.DrawDateStamp();
  EXPECT_TRUE(doc.Canvas.Calls.empty());
  EXPECT_EQ(0, doc.Shown);
  // The same record now draws, which shows that the flag alone held the picture back.
  doc.Updating = false;
  doc.DrawDateStamp();
  EXPECT_FALSE(doc.Canvas.Calls.empty());
}

TEST_F(Drawing, NewDateSeal) {
  doc.DateSeal();
  doc.DrawDateStamp();
  // The centre is 175 and the radius 115. The band's angle is 18 * 6.28 / 360 = 0.314, whose sine
  // and cosine times 115 are 35.5 and 109.4. The lines therefore lie at 139 and 210 and run from
  // 175 - 109.4 + 1 to 175 + 109.4 - 1, cut to 66 and 283.
  const Strings expected = {
      "FillRect(0,0,350,350)", "Ellipse(60,60,290,290)", "MoveTo(66,139)",        "LineTo(283,139)",
      "MoveTo(66,210)",        "LineTo(283,210)",        "TextOut(129,91,組織)", "TextOut(127,212,名字)",
      "TextOut(103,157,24.05.07)"};
  ASSERT_EQ(expected, doc.Canvas.Described());
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(4, doc.Canvas.Calls[i].State.PenWidth) << i;
    EXPECT_EQ(255u, doc.Canvas.Calls[i].State.PenColor) << i;
    EXPECT_EQ(cl::BrushStyle::Clear, doc.Canvas.Calls[i].State.BrushStyle) << i;
  }
  // The texts come in the order upper, lower, date, and each has its own size, so a mix-up of the
  // three fonts shows here.
  const struct { int call; const char* font; int size; } fonts[] = {
      {6, kMincho, 46}, {7, kMincho, 48}, {8, kGothic, 36}};
  for (const auto& f : fonts) {
    const CanvasState& s = doc.Canvas.Calls[f.call].State;
    EXPECT_EQ(f.font, s.FontName) << f.call;
    EXPECT_EQ(f.size, s.FontSize) << f.call;
    EXPECT_EQ(cl::FontBold, s.FontStyle) << f.call;
    EXPECT_EQ(DEFAULT_CHARSET, s.FontCharset) << f.call;
    EXPECT_EQ(255u, s.FontColor) << f.call;
  }
}

TEST_F(Drawing, BandAngle) {
  // SpaceM is added to 18 before the angle is taken. A larger value moves the lines apart and
  // shortens them; -18 makes the angle 0, so both lines fall on the centre row at full length.
  const struct { int spaceM; Strings lines; } cases[] = {
      {0, {"MoveTo(66,139)", "LineTo(283,139)", "MoveTo(66,210)", "LineTo(283,210)"}},
      {5, {"MoveTo(70,130)", "LineTo(279,130)", "MoveTo(70,219)", "LineTo(279,219)"}},
      {-5, {"MoveTo(63,149)", "LineTo(286,149)", "MoveTo(63,200)", "LineTo(286,200)"}},
      {-18, {"MoveTo(61,175)", "LineTo(289,175)", "MoveTo(61,175)", "LineTo(289,175)"}},
  };
  for (const auto& c : cases) {
    RecordingDocument d;
    d.DateSeal();
    d.DateStamp.SpaceM = c.spaceM;
    d.DrawDateStamp();
    Strings lines;
    for (const auto& call : d.Canvas.Calls)
      if (call.Op == "MoveTo" || call.Op == "LineTo") lines.push_back(call.Describe());
    EXPECT_EQ(c.lines, lines) << c.spaceM;
  }
}

// The factor is the double 6.28: with the extended 6.28 this angle puts the band lines one
// pixel further in (rows 144 and 205).
TEST_F(Drawing, BandAngleFactorIsTheDouble628) {
  doc.DateSeal();
  // The large factor magnifies the tiny difference between the two forms of 6.28. The cosine is
  // close to -1 at this angle, so the lines start on the right and end on the left.
  doc.DateStamp.SpaceM = -1970082306;
  doc.DateStamp.StampSize = 7426;
  doc.DrawDateStamp();
  Strings lines;
  for (const auto& call : doc.Canvas.Calls)
    if (call.Op == "MoveTo" || call.Op == "LineTo") lines.push_back(call.Describe());
  EXPECT_EQ((Strings{"MoveTo(7601,143)", "LineTo(-7251,143)", "MoveTo(7601,206)", "LineTo(-7251,206)"}), lines);
}

TEST_F(Drawing, RingTypes) {
  struct Ring {
    const char* call;
    int pen;
  };
  // Type 1 draws both rings with a pen of LineWidth * 2 / 3, type 2 with LineWidth itself, and the
  // second ring lies two pens further out. For type 1 and width 5 the pen is 3, and 60 becomes 54.
  // Type 3 is one ring with three times the width, whose left and top edges alone move out by
  // LineWidth: 60 becomes 56 with a pen of 12.
  const struct { int type, lw; std::vector<Ring> rings; } cases[] = {
      {0, 4, {{"Ellipse(60,60,290,290)", 4}}},
      {1, 3, {{"Ellipse(60,60,290,290)", 2}, {"Ellipse(56,56,294,294)", 2}}},
      {1, 4, {{"Ellipse(60,60,290,290)", 2}, {"Ellipse(56,56,294,294)", 2}}},
      {1, 5, {{"Ellipse(60,60,290,290)", 3}, {"Ellipse(54,54,296,296)", 3}}},
      {1, 6, {{"Ellipse(60,60,290,290)", 4}, {"Ellipse(52,52,298,298)", 4}}},
      {2, 4, {{"Ellipse(60,60,290,290)", 4}, {"Ellipse(52,52,298,298)", 4}}},
      {2, 6, {{"Ellipse(60,60,290,290)", 6}, {"Ellipse(48,48,302,302)", 6}}},
      {3, 4, {{"Ellipse(56,56,290,290)", 12}}},
      {3, 3, {{"Ellipse(57,57,290,290)", 9}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.lw));
    RecordingDocument d;
    d.DateSeal();
    d.DateStamp.TwinRing = c.type;
    d.DateStamp.LineWidth = c.lw;
    d.DrawDateStamp();
    std::vector<CanvasCall> ellipses = d.Canvas.Of("Ellipse");
    // Stops the case when the counts differ, because the loop below indexes both lists together.
    ASSERT_EQ(c.rings.size(), ellipses.size());
    for (size_t i = 0; i < ellipses.size(); ++i) {
      EXPECT_EQ(c.rings[i].call, ellipses[i].Describe());
      EXPECT_EQ(c.rings[i].pen, ellipses[i].State.PenWidth);
    }
    // The band lines follow with the line width itself.
    std::vector<CanvasCall> lines = d.Canvas.Of("LineTo");
    ASSERT_EQ(2u, lines.size());
    for (const auto& l : lines) EXPECT_EQ(c.lw, l.State.PenWidth);
    // The ring's thinner or thicker pen must not stay selected after the drawing.
    EXPECT_EQ(c.lw, d.Canvas.State.PenWidth);
  }
}

TEST_F(Drawing, UnknownRingTypeDrawsTextsOnly) {
  // With an unknown type the band lines are missing along with the ring, while the texts keep the
  // places they have in a new seal.
  for (int type : {4, -1, 100}) {
    RecordingDocument d;
    d.DateSeal();
    d.DateStamp.TwinRing = type;
    d.DrawDateStamp();
    EXPECT_EQ((Strings{"FillRect(0,0,350,350)", "TextOut(129,91,組織)", "TextOut(127,212,名字)",
                       "TextOut(103,157,24.05.07)"}),
              d.Canvas.Described())
        << type;
  }
}

// 7 May 2024 in every year style, with and without leading zeros, behind a prefix.
TEST_F(Drawing, DateLine) {
  // Years 0 gives two digits, 2 gives four, and 1 gives the Heisei year, 2024 - 1988 = 36. Other
  // values leave only the header. DateNZ drops the leading zeros only when it is exactly 1, so 5
  // and -1 keep them.
  const struct { int years, nz; const char* header; const char* line; } cases[] = {
      {0, 0, "", "24.05.07"},        {0, 1, "", "24.5.7"},       {2, 0, "", "2024.05.07"},
      {2, 1, "", "2024.5.7"},        {1, 0, "", "36.05.07"},     {1, 1, "", "36.5.7"},
      {3, 0, "", ""},                {-1, 1, "受付", "受付"},    {0, 5, "", "24.05.07"},
      {0, 0, "第", "第24.05.07"},    {1, 1, "平成", "平成36.5.7"}, {0, -1, "", "24.05.07"},
  };
  for (const auto& c : cases) {
    RecordingDocument d;
    d.DateSeal();
    d.DateStamp.Years = c.years;
    d.DateStampEx.DateNZ = c.nz;
    SetFieldText(d.DateStamp.Header, c.header);
    d.DrawDateStamp();
    const CanvasCall last = d.Canvas.Calls.back();
    // An empty date line is still handed to the canvas, so the last call is a text in each of
    // these cases.
    ASSERT_EQ("TextOut", last.Op);
    EXPECT_EQ(c.line, last.Text) << c.years << " " << c.nz;
    // Centred in the view, whatever PositionU and PositionL say.
    const int w = static_cast<int>(std::strlen(c.line)) * 36 / 2;
    // The width counts bytes at half the font size, so a double-byte character counts as two.
    // "24.05.07" has 8 bytes and is 144 wide, which puts it at 175 - 72 = 103; an empty line
    // starts at 175.
    EXPECT_EQ(175 - w / 2, last.Args[0]);
    EXPECT_EQ(175 - 18, last.Args[1]);
  }
}

// Only the first six bytes of Header count, even inside a double-byte character, and a
// Header without its NUL ends at the field's end.
TEST_F(Drawing, LongHeaderIsCut) {
  const struct { std::vector<char> header; std::string prefix; } cases[] = {
      {{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, "ABCDEF"},
      {{'A', 'B', 'C', 'D', 'E', '\x82', '\xa0', '\0'}, "ABCDE\x82"},
      {{'\x8e', '\xf3', '\x95', '\x74', '\x93', '\xfa', '\0', 'X'}, "\x8e\xf3\x95\x74\x93\xfa"},
      {{'A', 'B', '\0', 'C', 'D', 'E', 'F', 'G'}, "AB"},
  };
  for (const auto& c : cases) {
    RecordingDocument d;
    d.DateSeal();
    // Copies eight raw bytes, since setting the field as text could not leave out the NUL or place
    // bytes behind it. Each header above must therefore have eight elements.
    std::memcpy(d.DateStamp.Header, c.header.data(), 8);
    d.DrawDateStamp();
    EXPECT_EQ(c.prefix + "24.05.07", d.Canvas.Calls.back().Text);
  }
}

TEST_F(Drawing, SecondUpperRow) {
  doc.DateSeal();
  SetFieldText(doc.DateStampEx.Text3, "部");
  doc.DateStampEx.U_T2Space = 3;
  doc.DrawDateStamp();
  std::vector<CanvasCall> texts = doc.Canvas.Of("TextOut");
  ASSERT_EQ(4u, texts.size());
  // The second row takes the place next to the band and pushes the first one up by its size and
  // the space: 91 - 46 - 3 = 42.
  EXPECT_EQ("TextOut(129,42,組織)", texts[0].Describe());
  EXPECT_EQ("TextOut(152,91,部)", texts[1].Describe());
  EXPECT_EQ(46, texts[1].State.FontSize);
}

TEST_F(Drawing, SmallTextBesideTheLowerText) {
  // The two texts are centred as a pair, then each moves outward by half the gap, cut toward zero.
  // Widths 96 and 36 start at 175 - 66 = 109 and 205; a gap of 5 moves them to 107 and 207. The
  // percentage is a reduction, so 25 turns 48 into 36 and -50 enlarges it to 72. The small text is
  // centred on the height of the large one: 212 + (48 - 36) / 2 = 218.
  const struct { int percent, gap; std::function<int(int)> reported; Strings calls; int sizeAfter; } cases[] = {
      {25, 5, nullptr, {"TextOut(107,212,名字)", "TextOut(207,218,印)"}, 36},
      {25, -5, nullptr, {"TextOut(111,212,名字)", "TextOut(203,218,印)"}, 36},
      // The reduction starts from the size the font reports, not the size asked for.
      {25, 5, [](int s) { return s == 48 ? 50 : s; }, {"TextOut(107,212,名字)", "TextOut(207,217,印)"}, 37},
      {-50, 0, nullptr, {"TextOut(91,212,名字)", "TextOut(187,200,印)"}, 72},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " " + std::to_string(c.gap));
    RecordingDocument d;
    d.DateSeal();
    // Lets the canvas answer with another font size than the one set, as a real font may. A null
    // function leaves the size as it is.
    d.Canvas.ReportedSize = c.reported;
    SetFieldText(d.DateStampEx.Text4, "印");
    d.DateStampEx.L_T2FontSize = c.percent;
    d.DateStampEx.L_T2Space = c.gap;
    d.DrawDateStamp();
    std::vector<CanvasCall> texts = d.Canvas.Of("TextOut");
    ASSERT_EQ(4u, texts.size());
    // Index 0 is the upper text and index 3 the date, so the pair lies between them.
    EXPECT_EQ(c.calls, (Strings{texts[1].Describe(), texts[2].Describe()}));
    EXPECT_EQ(48, texts[1].State.FontSize);
    EXPECT_EQ(c.sizeAfter, texts[2].State.FontSize);
    EXPECT_EQ(kMincho, texts[2].State.FontName);
  }
}

TEST_F(Drawing, SecondLowerRowAndOrder) {
  doc.DateSeal();
  SetFieldText(doc.DateStampEx.Text3, "部");
  SetFieldText(doc.DateStampEx.Text4, "印");
  // Makes the small text 36 high, so a size left over from it would show in the row drawn next.
  doc.DateStampEx.L_T2FontSize = 25;
  SetFieldText(doc.DateStampEx.Text5, "課");
  doc.DateStampEx.L_T3Space = 4;
  doc.DrawDateStamp();
  EXPECT_EQ((Strings{"組織", "部", "名字", "印", "課", "24.05.07"}), doc.TextsDrawn());
  std::vector<CanvasCall> texts = doc.Canvas.Of("TextOut");
  ASSERT_EQ(6u, texts.size());
  // The row lies below the lower text by its size and the space: 212 + 48 + 4 = 264. It is centred
  // by itself, without regard to the small text.
  EXPECT_EQ("TextOut(151,264,課)", texts[4].Describe());
  EXPECT_EQ(48, texts[4].State.FontSize);  // the lower size again after the small text
  // Ring and band lines come before every text.
  EXPECT_EQ("Ellipse", doc.Canvas.Calls[1].Op);
  // Call 5 ends the second band line; the texts start at call 6.
  EXPECT_EQ("LineTo", doc.Canvas.Calls[5].Op);
}

// Texts without their NUL end at the field's end.
TEST_F(Drawing, FieldsWithoutNul) {
  doc.NameSeal();
  // Fills the whole field, so nothing but its length can end the text.
  std::memset(doc.NameStamp.Text1, 'A', sizeof doc.NameStamp.Text1);
  std::memset(doc.NameStamp.FontName, 'F', sizeof doc.NameStamp.FontName);
  std::memset(doc.NameStampEx.ExText1, 'B', sizeof doc.NameStampEx.ExText1);
  doc.NameStampEx.UseNameEX = 1;
  doc.DrawNameStamp();
  Strings texts = doc.TextsDrawn();
  ASSERT_EQ(3u, texts.size());
  EXPECT_EQ(std::string(20, 'A'), texts[0]);
  // The next row still reads correctly, so the first one did not run on into it.
  EXPECT_EQ("字", texts[1]);
  EXPECT_EQ(std::string(20, 'B'), texts[2]);
  EXPECT_EQ(std::string(40, 'F'), doc.Canvas.Of("TextOut")[0].State.FontName);

  RecordingDocument d;
  d.DateSeal();
  std::memset(d.DateStamp.Text2, 'L', sizeof d.DateStamp.Text2);
  std::memset(d.DateStampEx.Text5, 'V', sizeof d.DateStampEx.Text5);
  std::memset(d.DateStamp.FontNameM, 'M', sizeof d.DateStamp.FontNameM);
  d.DrawDateStamp();
  Strings dateTexts = d.TextsDrawn();
  // Text3 and Text4 are empty and leave no call, which puts Text5 directly after the lower text.
  ASSERT_EQ(4u, dateTexts.size());
  EXPECT_EQ(std::string(20, 'L'), dateTexts[1]);
  EXPECT_EQ(std::string(20, 'V'), dateTexts[2]);
  EXPECT_EQ(std::string(40, 'M'), d.Canvas.Calls.back().State.FontName);
}

// Values no palette makes, as a file may hold them: everything handed to the canvas stays in
// the ranges that GDI draws, and nothing overflows.
TEST_F(Drawing, ExtremeValues) {
  const int extremes[] = {INT_MIN, INT_MIN + 1, -1000000, -1, 0, 1000000, INT_MAX - 1, INT_MAX};
  // Looks at the arguments and at the state of each call, since a pen or font out of range would
  // not show in the coordinates.
  auto check = [](const RecordingDocument& d) {
    for (const auto& call : d.Canvas.Calls) {
      for (int a : call.Args) {
        EXPECT_GE(a, -32768) << call.Describe();
        EXPECT_LE(a, 32767) << call.Describe();
      }
      EXPECT_GE(call.State.PenWidth, 0);
      EXPECT_LE(call.State.PenWidth, 32767);
      EXPECT_GE(call.State.FontSize, -1000);
      EXPECT_LE(call.State.FontSize, 1000);
    }
  };
  for (int v : extremes) {
    SCOPED_TRACE(v);
    RecordingDocument n;
    n.NameSeal();
    // Four filled rows make the row spacing count three times, which takes the sums further than a
    // new seal's two rows.
    SetFieldText(n.NameStamp.Text3, "三");
    SetFieldText(n.NameStamp.Text4, "四");
    n.NameStamp.StampSize = v;
    n.NameStamp.LineWidth = v;
    n.NameStamp.FontSize = v;
    n.NameStamp.TextSpace = v;
    n.NameStamp.OffsetX = v;
    // OffsetY is subtracted while OffsetX is added, so the opposite sign drives both coordinates
    // the same way.
    n.NameStamp.OffsetY = Negated(v);
    n.NameStamp.CircleParameter = v;
    n.NameStampEx.UseNameEX = v;
    SetFieldText(n.NameStampEx.ExText1, "印");
    n.NameStampEx.ExFontSize = v;
    n.NameStampEx.ExTextSpace = v;
    n.NameStampEx.ExOffsetX = v;
    n.NameStampEx.ExOffsetY = v;
    n.DrawNameStamp();
    check(n);
    // A nonzero UseNameEX switches the second block on, even a negative one. Only the value 0 in
    // the list gives four texts.
    EXPECT_EQ(n.NameStampEx.UseNameEX != 0 ? 5u : 4u, n.Canvas.Of("TextOut").size());

    // Types 0 to 3 have rings; 4 takes the path that draws texts only.
    for (int ring = 0; ring < 5; ++ring) {
      RecordingDocument d;
      d.DateSeal();
      SetFieldText(d.DateStampEx.Text3, "部");
      SetFieldText(d.DateStampEx.Text4, "印");
      SetFieldText(d.DateStampEx.Text5, "課");
      d.DateStamp.TwinRing = ring;
      d.DateStamp.StampSize = v;
      d.DateStamp.LineWidth = v;
      d.DateStamp.SpaceM = v;
      d.DateStamp.FontSizeU = v;
      d.DateStamp.FontSizeM = v;
      d.DateStamp.FontSizeL = v;
      d.DateStamp.PositionU = v;
      d.DateStamp.PositionL = Negated(v);
      d.DateStampEx.U_T2Space = v;
      d.DateStampEx.L_T2FontSize = v;
      d.DateStampEx.L_T2Space = v;
      d.DateStampEx.L_T3Space = v;
      d.DateStamp.Years = v;
      d.DateStampEx.DateNZ = v;
      d.DrawDateStamp();
      check(d);
      // Two upper texts, the lower text with the small one, the second lower row and the date.
      // Limiting the values must not drop a text, and an unknown year style still gives a call
      // with an empty line.
      EXPECT_EQ(6u, d.Canvas.Of("TextOut").size());
    }
  }
}
