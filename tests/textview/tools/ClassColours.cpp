// class-colours: gives the display classes of a test station colours of their own, and finds them again in
// screenshots of the text view.
//   class-colours set                 heading, link and normal text each get a colour no other class has, drawn
//                                     in their own classes (not as normal text, not in the system's format);
//                                     saved to the station's settings.
//   class-colours check <png>...      for heading, link and normal text, counts the pixels of the class's colour
//                                     (as the display settings hold it) over all the screenshots; fails unless
//                                     each class was drawn. Only the text view's rows of read-keys' frame count
//                                     (below the page pane, above the status pane, which shows normal text too).
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "browser/reader/SystemCharFormat.h"
#include "speech_services/settings/Settings.h"

// After the platform headers, whose names Qt's keywords would take.
#include <QImage>

namespace {

// The text view's rows in read-keys' frame of 640 x 480: the page pane takes the first 120, the status pane
// starts at 420 (splitter bars between).
constexpr int kTextViewTop = 120, kTextViewBottom = 420;

struct ShownClass {
  const char* name;
  DisplayClass displayClass;
  BoolSetting asNormal;  // drawn as normal text
  IntSetting red;        // green and blue follow
  int colour[3];
};

ShownClass gShownClasses[] = {
    {"heading", DisplayClass::kHeading, BoolSetting::kHeadingLikeNormal, IntSetting::kHeadingRed, {200, 0, 0}},
    {"link", DisplayClass::kLink, BoolSetting::kLinkLikeNormal, IntSetting::kLinkRed, {0, 0, 220}},
    {"text", DisplayClass::kNormalText, kNoBoolSetting, IntSetting::kNormalRed, {0, 150, 0}},
};

// Whether a pixel is (nearly) the colour: the glyphs' inner pixels are the colour itself, their edges are
// blended with the background and are left out.
bool IsColour(QRgb pixel, COLORREF colour) {
  const int r = static_cast<int>(colour & 0xFF), g = static_cast<int>((colour >> 8) & 0xFF),
            b = static_cast<int>((colour >> 16) & 0xFF);
  return std::abs(qRed(pixel) - r) <= 24 && std::abs(qGreen(pixel) - g) <= 24 && std::abs(qBlue(pixel) - b) <= 24;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "set") == 0) {
    CSettings settings;
    settings.SetBool(BoolSetting::kSystemColours, 0);
    for (const ShownClass& c : gShownClasses) {
      if (c.asNormal != kNoBoolSetting) settings.SetBool(c.asNormal, 0);
      for (int i = 0; i < 3; ++i) settings.SetInt(c.red + i, c.colour[i]);
    }
    return settings.Save() == 0 ? 0 : 1;
  }
  if (argc < 3 || std::strcmp(argv[1], "check") != 0) {
    fprintf(stderr, "usage: class-colours set | class-colours check <png>...\n");
    return 2;
  }
  CSettings settings;
  long counts[3] = {};
  COLORREF colours[3] = {};
  for (int a = 2; a < argc; ++a) {
    QImage image(QString::fromLocal8Bit(argv[a]));
    if (image.isNull()) {
      fprintf(stderr, "class-colours: cannot read %s\n", argv[a]);
      return 1;
    }
    for (int k = 0; k < 3; ++k) {
      CHARFORMAT2 cf{};
      ClassCharFormat(&settings, gShownClasses[k].displayClass, &cf);
      colours[k] = cf.crTextColor;
      for (int y = kTextViewTop; y < std::min(image.height(), kTextViewBottom); ++y)
        for (int x = 0; x < image.width(); ++x)
          if (IsColour(image.pixel(x, y), cf.crTextColor)) ++counts[k];
    }
  }
  int result = 0;
  for (int k = 0; k < 3; ++k) {
    printf("%s #%06x %ld\n", gShownClasses[k].name, static_cast<unsigned>(colours[k]), counts[k]);
    if (counts[k] < 10) result = 1;
  }
  return result;
}
