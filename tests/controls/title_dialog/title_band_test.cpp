// The painted title band of the title dialog base, checked pixel by pixel on the dialog of
// template 10000.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <memory>
#include <set>
#include <string>

#include "platform/afx/dc.h"
#include "platform/afx/font.h"
#include "platform/afx/gdi_handles_p.h"
#include "platform/afx/module.h"
#include "tests/controls/title_dialog/title_test_dialog.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGrey = 0xFF808080;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr int kBand = 45;
constexpr int kRule = 43;
const char* const kTitle = "货物库存上下限警告设置";

// Cell height of the 15-pixel title font, so the title's top is (43 - 15) / 2 = 14.
constexpr int kTitleTop = (kRule - 15) / 2;

// The ink of blue text on white: pure blue, or a blue-white shade at an antialiased glyph edge.
bool IsBlueInk(QRgb p) { return p != kWhite && qBlue(p) == 255 && qRed(p) == qGreen(p); }

QRect BlueBox(const QImage& shot, const QRect& outside = QRect()) {
  QRect box;
  for (int y = 0; y < kBand; ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (IsBlueInk(shot.pixel(x, y)) && !outside.contains(x, y)) box |= QRect(x, y, 1, 1);
  return box;
}

// The distinct shades between blue and white in the band.
int EdgeShades(const QImage& shot) {
  std::set<QRgb> shades;
  for (int y = 0; y < kBand; ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (IsBlueInk(shot.pixel(x, y)) && shot.pixel(x, y) != kBlue) shades.insert(shot.pixel(x, y));
  return static_cast<int>(shades.size());
}

// Band rows white, row 43 grey across the whole width; blue ink allowed only right of 44, and
// anything at all inside `icon`. Returns a description of the first wrong pixel, else "".
std::string BandFault(const QImage& shot, const QRect& icon = QRect()) {
  for (int y = 0; y < kBand; ++y)
    for (int x = 0; x < shot.width(); ++x) {
      if (icon.contains(x, y)) continue;
      const QRgb p = shot.pixel(x, y);
      const bool ok = y == kRule ? p == kGrey : p == kWhite || (IsBlueInk(p) && x >= 45);
      if (!ok)
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               QColor(p).name().toStdString();
    }
  return "";
}

// Every pixel of `bitmap` at (5, 5) of the shot, and the count of those that differ.
int IconDifferences(const QImage& shot, const QImage& bitmap) {
  int differ = 0;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x)
      differ += shot.pixel(5 + x, 5 + y) != (bitmap.pixel(x, y) | 0xFF000000u);
  return differ;
}

QImage BitmapFile(const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); }

}  // namespace

// Resources of a test module in a temporary folder, in the search chain while it lives: a
// bitmap of the given size with a pattern, and a dialog template wider than 10000.
class TestModule {
 public:
  static constexpr UINT kWideTemplate = 29010;

  TestModule() {
    EXPECT_TRUE(QDir().mkpath(Path("bitmaps")));
    EXPECT_TRUE(QDir().mkpath(Path("dialogs")));
    kvtest::WriteFile(m_folder.file("dialogs/29010.json"), R"({
      "format": 1, "id": 29010, "size": [400, 120], "caption": "wide",
      "style": ["modalframe", "caption", "sysmenu"], "font": {"face": "宋体", "points": 9},
      "controls": [{"id": 1, "class": "BUTTON", "text": "OK", "rect": [10, 95, 50, 14],
                    "style": ["defpushbutton", "tabstop"]}]})");
    AfxInitExtensionModule(m_state, afx::CreateModuleInstance("titletest", m_folder.path().c_str()));
    m_link = std::make_unique<CDynLinkLibrary>(m_state);
  }

  // The title as the band should show it: drawn through the framework with the title font at
  // x 45 and top (43 - H) / 2 on a white bitmap of the band's size.
  QImage ReferenceTitle(const CString& title, int width) {
    constexpr int kReference = 29999 - 1;
    QImage white(width, kBand, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_TRUE(white.save(Path("bitmaps/" + std::to_string(kReference) + ".bmp"), "BMP"));
    CBitmap bitmap;
    EXPECT_TRUE(bitmap.LoadBitmap(kReference));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    CFont font;
    font.CreateFont(15, 0, 0, 0, 500, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, GBK("宋体"));
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(0, 0, 255));
    const int height = dc.GetTextExtent(GBK("测")).cy;
    dc.TextOut(45, (43 - height) / 2, title);
    dc.SelectObject(static_cast<CFont*>(nullptr));
    dc.SelectObject(static_cast<CBitmap*>(nullptr));
    dc.DeleteDC();
    return AsBitmap(bitmap.GetSafeHandle())->image.convertToFormat(QImage::Format_RGB32);
  }

  QImage AddBitmap(int id, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(200, (x * 5) % 256, (y * 5) % 256));
    EXPECT_TRUE(image.save(Path("bitmaps/" + std::to_string(id) + ".bmp"), "BMP"));
    return image;
  }

 private:
  QString Path(const std::string& name) const { return QString::fromStdString(m_folder.file(name)); }

  kvtest::TempDir m_folder;
  AFX_EXTENSION_MODULE m_state;
  std::unique_ptr<CDynLinkLibrary> m_link;
};


// The blue ink in the band outside `icon`, as a picture: the ink as it is, else white.
QImage BlueOnly(const QImage& shot, const QRect& icon = QRect()) {
  QImage blue(shot.width(), kBand, QImage::Format_RGB32);
  for (int y = 0; y < kBand; ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb p = shot.pixel(x, y);
      blue.setPixel(x, y, IsBlueInk(p) && !icon.contains(x, y) ? p : kWhite);
    }
  return blue;
}

TEST(TitleBand, WithoutIconBandRuleAndTitleStandWhereTheFormulaSays) {
  const struct {
    const char* name;
    const char* title;
    int bmpID;
  } cases[] = {
      {"no icon id", kTitle, 0},
      {"negative id", kTitle, -1},
      {"negative id whose low word names bitmap 10006", kTitle, 10006 - 65536},
      {"id without bitmap", kTitle, 29999},
      {"empty title", "", 0},
  };
  TestModule module;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TitleTestDlg dialog(CString::FromUtf8(c.title), c.bmpID);
    RunModal(dialog, [&] {
      const QImage shot = Shot(dialog);
      CRect client;
      dialog.GetClientRect(&client);
      ASSERT_EQ(shot.width(), client.Width());
      EXPECT_EQ(BandFault(shot), "");
      EXPECT_NE(shot.pixel(1, kBand), kWhite) << "the band ends at row 44";
      const QRect blue = BlueBox(shot);
      if (*c.title == '\0') {
        EXPECT_TRUE(blue.isEmpty());
        return;
      }
      EXPECT_GE(blue.left(), 45);
      EXPECT_LE(blue.left(), 46) << "the title starts at x 45";
      EXPECT_GE(blue.top(), kTitleTop);
      EXPECT_LT(blue.bottom(), kTitleTop + 15);
      EXPECT_GE(blue.height(), 10);
      EXPECT_GT(blue.width(), 100) << "the whole title is drawn";
      EXPECT_TRUE(BlueOnly(shot) == BlueOnly(module.ReferenceTitle(CString::FromUtf8(c.title), shot.width())))
          << "the title pixels are those of the title font at (45, (43 - H) / 2)";
      EXPECT_GE(EdgeShades(shot), 8) << "antialiased, as the dialog's other texts";
    });
  }
}

TEST(TitleBand, ModuleIconIsCopiedUnscaledAtFiveFive) {
  TestModule module;
  for (int id : {10002, 10003, 10004, 10005, 10006, 10009, 10010}) {
    SCOPED_TRACE(id);
    const QImage bitmap = BitmapFile(QString(":/kvmodule/bitmaps/%1.bmp").arg(id));
    ASSERT_EQ(bitmap.size(), QSize(39, 33));
    TitleTestDlg dialog(CString::FromUtf8(kTitle), id);
    RunModal(dialog, [&] {
      const QImage shot = Shot(dialog);
      const QRect icon(5, 5, 39, 33);
      EXPECT_EQ(IconDifferences(shot, bitmap), 0);
      // Around it the band is untouched: nothing was scaled or drawn beyond 39 x 33.
      EXPECT_EQ(BandFault(shot, icon), "");
      EXPECT_TRUE(BlueOnly(shot, icon) == BlueOnly(module.ReferenceTitle(CString::FromUtf8(kTitle), shot.width())));
    });
  }
}

// Copied at full size, a bitmap taller than the module's icons covers the rule and one wider
// reaches below the band.
TEST(TitleBand, LargerBitmapCoversRuleAndReachesBelowTheBand) {
  TestModule module;
  for (const QSize size : {QSize(39, 41), QSize(70, 52)}) {
    SCOPED_TRACE(size.height());
    const int id = 29000 + size.height();
    const QImage bitmap = module.AddBitmap(id, size);
    TitleTestDlg dialog(CString(), id);
    RunModal(dialog, [&] {
      const QImage shot = Shot(dialog);
      EXPECT_EQ(IconDifferences(shot, bitmap), 0);
      EXPECT_NE(shot.pixel(5, kRule), kGrey) << "the bitmap lies over the rule";
      EXPECT_EQ(shot.pixel(5 + size.width(), kRule), kGrey) << "the rule goes on right of it";
      EXPECT_EQ(BandFault(shot, QRect(QPoint(5, 5), size)), "");
    });
  }
}

TEST(TitleBand, WiderDialogHasAWiderBandAndRule) {
  TestModule module;
  int widths[2] = {};
  const UINT templates[2] = {10000, TestModule::kWideTemplate};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(templates[i]);
    TitleTestDlg dialog(CString::FromUtf8(kTitle), 10006, templates[i]);
    ASSERT_NE(RunModal(dialog, [&] {
      const QImage shot = Shot(dialog);
      CRect client;
      dialog.GetClientRect(&client);
      ASSERT_EQ(shot.width(), client.Width());
      widths[i] = shot.width();
      EXPECT_EQ(BandFault(shot, QRect(5, 5, 39, 33)), "");
      EXPECT_NE(shot.pixel(shot.width() - 1, kBand), kWhite);
    }), -1);
  }
  EXPECT_GT(widths[1], widths[0] + 150);
}
