// Draws the meter's pictures. Each one frames the voice box (a black
// 200 x 290 panel, scaled by the meter size and moved by the placement that
// the picture's name carries) and leaves the key colour 0x400040 around its
// shape, which a borderless window shows as see-through.
//
//   voxa_make_pictures <folder>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstdlib>

#include "platform/picture_file.h"

namespace {

const QColor kKey(0x40, 0x00, 0x40);

// Where the meter lands in a picture of this size, as the program places it.
QRect MeterRect(QSize picture, int hpos, int vpos, int meterSize) {
  const int w = int(200 / (100.0 / meterSize));
  const int h = int(290 / (100.0 / meterSize));
  return QRect(hpos + (picture.width() - w) / 2, (picture.height() - h) / 2 - vpos, w, h);
}

QImage Canvas(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kKey);
  return image;
}

// A chrome bezel whose black window holds the meter with `margin` to spare.
void Bezel(QPainter& p, const QRect& meter, int margin, int radius) {
  const QRect outer = meter.adjusted(-margin, -margin, margin, margin);
  QLinearGradient chrome(outer.topLeft(), outer.bottomRight());
  chrome.setColorAt(0.0, QColor(236, 238, 242));
  chrome.setColorAt(0.45, QColor(128, 132, 140));
  chrome.setColorAt(0.55, QColor(96, 100, 108));
  chrome.setColorAt(1.0, QColor(210, 214, 220));
  p.setPen(QPen(QColor(20, 20, 24), 1.5));
  p.setBrush(chrome);
  p.drawRoundedRect(QRectF(outer).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  const QRect inner = meter.adjusted(-margin / 3, -margin / 3, margin / 3, margin / 3);
  p.setPen(QPen(QColor(10, 10, 12), 2));
  p.setBrush(Qt::black);
  p.drawRoundedRect(inner, radius / 2.0, radius / 2.0);
  p.fillRect(meter, Qt::black);
}

void Screw(QPainter& p, QPointF at, double r) {
  QRadialGradient g(at - QPointF(r / 3, r / 3), r * 1.4);
  g.setColorAt(0, QColor(240, 240, 240));
  g.setColorAt(1, QColor(90, 90, 96));
  p.setPen(QPen(QColor(30, 30, 34), 1));
  p.setBrush(g);
  p.drawEllipse(at, r, r);
  p.setPen(QPen(QColor(50, 50, 56), 1.5));
  p.drawLine(at + QPointF(-r * 0.6, r * 0.3), at + QPointF(r * 0.6, -r * 0.3));
}

void Label(QPainter& p, const QRect& area, const QString& text, int pixelSize, QColor colour,
           bool bold = true) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setLetterSpacing(QFont::PercentageSpacing, 115);
  p.setFont(font);
  p.setPen(colour);
  p.drawText(area, Qt::AlignCenter, text);
}

void Led(QPainter& p, QPointF at, QColor colour) {
  QRadialGradient g(at, 6);
  g.setColorAt(0, colour.lighter(170));
  g.setColorAt(1, colour.darker(160));
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(g);
  p.drawEllipse(at, 5, 5);
}

// The default picture: a studio box with a speaker slot on each side.
QImage StudioBox() {
  QImage image = Canvas(512, 512);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect meter = MeterRect(image.size(), 0, 0, 100);
  const QRectF cabinet(84, 28, 344, 460);
  QLinearGradient body(cabinet.topLeft(), cabinet.bottomLeft());
  body.setColorAt(0, QColor(70, 74, 84));
  body.setColorAt(1, QColor(28, 30, 36));
  p.setPen(QPen(QColor(12, 12, 14), 3));
  p.setBrush(body);
  p.drawRoundedRect(cabinet, 30, 30);
  p.setPen(QPen(QColor(120, 126, 140), 1.5));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(cabinet.adjusted(8, 8, -8, -8), 24, 24);
  // Speaker slots beside the meter.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(14, 14, 16));
  for (int row = 0; row < 14; ++row) {
    const double y = meter.top() + 12 + row * 20;
    p.drawRoundedRect(QRectF(104, y, 30, 8), 4, 4);
    p.drawRoundedRect(QRectF(378, y, 30, 8), 4, 4);
  }
  Bezel(p, meter, 12, 14);
  Label(p, QRect(84, 44, 344, 50), QStringLiteral("CORVANE"), 30, QColor(232, 214, 160));
  Label(p, QRect(84, 420, 344, 40), QStringLiteral("VOICE METER"), 20, QColor(200, 204, 214));
  Led(p, QPointF(256, 460), QColor(220, 40, 30));
  for (QPointF at : {QPointF(108, 52), QPointF(404, 52), QPointF(108, 464), QPointF(404, 464)})
    Screw(p, at, 7);
  p.end();
  return image;
}

// A plain panel just around the meter.
QImage BasicPanel() {
  QImage image = Canvas(240, 340);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect meter = MeterRect(image.size(), 0, 8, 100);
  QLinearGradient body(0, 0, 0, 340);
  body.setColorAt(0, QColor(58, 62, 70));
  body.setColorAt(1, QColor(30, 32, 38));
  p.setPen(QPen(QColor(10, 10, 12), 2));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(4, 3, 232, 334), 16, 16);
  Bezel(p, meter, 9, 10);
  Label(p, QRect(4, 312, 232, 24), QStringLiteral("VOXA BASIC"), 13, QColor(206, 210, 220));
  p.end();
  return image;
}

// A studio microphone whose grille head carries the meter.
QImage Microphone() {
  QImage image = Canvas(360, 640);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect meter = MeterRect(image.size(), 0, 100, 100);
  // Stand and base first, the head over them.
  QLinearGradient metal(0, 0, 360, 0);
  metal.setColorAt(0.0, QColor(60, 62, 68));
  metal.setColorAt(0.4, QColor(200, 204, 212));
  metal.setColorAt(0.6, QColor(150, 154, 162));
  metal.setColorAt(1.0, QColor(50, 52, 58));
  p.setPen(QPen(QColor(16, 16, 18), 2));
  p.setBrush(metal);
  p.drawRect(QRectF(166, 470, 28, 130));
  p.drawEllipse(QRectF(60, 586, 240, 44));
  QPainterPath handle;
  handle.moveTo(118, 420);
  handle.lineTo(242, 420);
  handle.lineTo(214, 500);
  handle.lineTo(146, 500);
  handle.closeSubpath();
  p.drawPath(handle);
  p.drawRoundedRect(QRectF(108, 404, 144, 26), 8, 8);
  // The head: a rounded grille.
  const QRectF head(36, 24, 288, 392);
  QLinearGradient grille(head.topLeft(), head.topRight());
  grille.setColorAt(0.0, QColor(70, 72, 80));
  grille.setColorAt(0.35, QColor(180, 184, 192));
  grille.setColorAt(0.65, QColor(120, 124, 132));
  grille.setColorAt(1.0, QColor(56, 58, 64));
  p.setBrush(grille);
  p.drawRoundedRect(head, 110, 110);
  p.save();
  QPainterPath clip;
  clip.addRoundedRect(head.adjusted(6, 6, -6, -6), 104, 104);
  p.setClipPath(clip);
  p.setPen(QPen(QColor(40, 42, 48, 150), 1));
  for (int i = -400; i < 400; i += 9) {
    p.drawLine(QPointF(i, 0), QPointF(i + 420, 420));
    p.drawLine(QPointF(i + 420, 0), QPointF(i, 420));
  }
  p.restore();
  Bezel(p, meter, 12, 12);
  Label(p, QRect(108, 404, 144, 26), QStringLiteral("VOXA"), 16, QColor(30, 30, 34));
  Led(p, QPointF(180, 392), QColor(220, 40, 30));
  p.end();
  return image;
}

// A portable radio whose dial window holds the half-size meter. It is a JPEG,
// which keeps the key colour exact only in whole 8 x 8 blocks of it, and
// blurs every block that mixes the key with anything else into purple
// fringes. So the outline is built of rectangles on the 8-pixel grid with
// hard edges: every block is all key or all radio, and the radio looks clean
// both on its key-coloured ground and cut out without borders. Rounded and
// soft shapes stay inside the outline.
QImage Radio() {
  QImage image = Canvas(480, 360);
  QPainter p(&image);
  const QRect meter = MeterRect(image.size(), 0, -68, 50);
  // Carrying handle: a strap on two posts, and the aerial, behind the body.
  const QRect strap(120, 40, 240, 24), leftPost(120, 64, 24, 32), rightPost(336, 64, 24, 32);
  for (const QRect& part : {strap, leftPost, rightPost}) {
    QLinearGradient leather(part.topLeft(), part.bottomLeft());
    leather.setColorAt(0, QColor(70, 58, 50));
    leather.setColorAt(1, QColor(34, 28, 24));
    p.fillRect(part, leather);
  }
  p.fillRect(QRect(124, 50, 232, 2), QColor(110, 96, 84));  // stitching
  const QRect aerial(408, 8, 8, 88);
  QLinearGradient steel(aerial.topLeft(), aerial.topRight());
  steel.setColorAt(0, QColor(150, 154, 160));
  steel.setColorAt(0.4, QColor(236, 238, 242));
  steel.setColorAt(1, QColor(120, 124, 130));
  p.fillRect(aerial, steel);
  p.fillRect(QRect(408, 8, 8, 8), QColor(70, 72, 78));  // its tip
  // The body, square-cornered on the grid.
  const QRect body(24, 96, 432, 248);
  QLinearGradient wood(body.topLeft(), body.bottomLeft());
  wood.setColorAt(0, QColor(156, 92, 48));
  wood.setColorAt(1, QColor(96, 52, 26));
  p.fillRect(body, wood);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(232, 220, 196), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(body).adjusted(8, 8, -8, -8), 6, 6);
  // Speaker cloth with holes on each side of the dial.
  for (const QRectF& speaker : {QRectF(48, 148, 120, 176), QRectF(312, 148, 120, 176)}) {
    p.setPen(QPen(QColor(40, 30, 24), 2));
    p.setBrush(QColor(214, 200, 170));
    p.drawRoundedRect(speaker, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 52, 40));
    for (double y = speaker.top() + 12; y < speaker.bottom() - 6; y += 14)
      for (double x = speaker.left() + 12; x < speaker.right() - 6; x += 14)
        p.drawEllipse(QPointF(x, y), 3.5, 3.5);
  }
  Bezel(p, meter, 10, 8);
  Label(p, QRect(24, 108, 432, 30), QStringLiteral("VOXA RADIO"), 20, QColor(246, 234, 206));
  for (QPointF at : {QPointF(92, 126), QPointF(388, 126)}) {
    QRadialGradient knob(at - QPointF(3, 3), 14);
    knob.setColorAt(0, QColor(240, 230, 210));
    knob.setColorAt(1, QColor(90, 80, 70));
    p.setPen(QPen(QColor(30, 24, 20), 1.5));
    p.setBrush(knob);
    p.drawEllipse(at, 11, 11);
  }
  p.end();
  return image;
}

// Pixels a borderless window would show as a purple fringe: near the key
// colour without being it.
bool Purplish(QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  return (c & 0xFFFFFF) != 0x400040 && r - g > 24 && b - g > 24 && std::abs(r - b) < 48;
}

bool Write(const QString& path, const QByteArray& data) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]) + u'/';
  bool ok = Write(folder + "graphic.bmp", picture::EncodeWindowsBitmap(StudioBox())) &&
            Write(folder + "Basic.bmp", picture::EncodeWindowsBitmap(BasicPanel())) &&
            Write(folder + "VOXA.bmp", picture::EncodeWindowsBitmap(Microphone()));
  const auto radio = picture::EncodeJpeg(Radio(), 90, 0x400040);
  ok = ok && radio && Write(folder + "VOXA RADIO.jpg", *radio);
  // The see-through corners must survive the JPEG round trip exactly.
  if (ok) {
    const auto decoded = picture::DecodeJpeg(*radio);
    int key = 0, fringe = 0;
    for (int y = 0; decoded && y < decoded->height(); ++y)
      for (int x = 0; x < decoded->width(); ++x) {
        if ((decoded->pixel(x, y) & 0xFFFFFF) == 0x400040) ++key;
        if (Purplish(decoded->pixel(x, y))) ++fringe;
      }
    std::printf("VOXA RADIO.jpg: %d key-colour pixels, %d fringe pixels\n", key, fringe);
    ok = key > 1000 && fringe == 0;
  }
  return ok ? 0 : 1;
}
