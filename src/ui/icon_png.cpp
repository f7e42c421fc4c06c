// Writes the window's icon as a PNG, for the desktop entry.
#include <QImage>
#include <cstdio>

#include "vorlip.xpm"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vorlip_icon_png OUTPUT.png\n");
    return 2;
  }
  QImage icon(vorlip_xpm);
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "vorlip_icon_png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
