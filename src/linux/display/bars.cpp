// The voice box, drawn by the core into FrameBitmap and onto the main
// window's display bitmap; the changed areas are repainted here.
#include "display/bars.h"

#include <QRect>

#include "core/display/meter_drawing.h"
#include "display/background.h"
#include "display/image32.h"
#include "settings/meter_settings.h"
#include "shell/form1.h"
#include "shell/placement.h"

namespace {

// The pixels go to the screen through the toolkit's repaint, never straight
// onto the window: the toolkit refills an uncovered part of the window from
// its own copy without painting, so pixels it never saw would come back as an
// old frame after any other window passed over the meter.
void Repaint(const std::vector<voxa::Rect>& areas) {
  for (const voxa::Rect& area : areas) {
    const QRect changed(area.left, area.top, area.Width(), area.Height());
    Form1->Image1->Changed(changed);
    UpdateKeyColourMask(changed);
  }
}

}  // namespace

void DrawColumn(int32_t level, int32_t x) { voxa::DrawColumn(FrameBitmap.Core(), MeterSettings, level, x); }

void ShowFrame() {
  Repaint(Form1->Drawing.ShowFrame(MeterSettings, FrameBitmap.Core(), Form1->Image1->Bitmap().Core(),
                                   Form1->Image1->width(), Form1->Image1->height()));
}

void DrawMeter(int32_t peakL, int32_t peakR, int32_t peakM) {
  Repaint(Form1->Drawing.Draw({peakL, peakR, peakM}, MeterSettings, FrameBitmap.Core(),
                              Form1->Image1->Bitmap().Core(), Form1->Image1->width(), Form1->Image1->height()));
}
