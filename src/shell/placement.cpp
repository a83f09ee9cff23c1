// Placeholder; the placement and stacking replace this file.
#include "shell/placement.h"

#include <QShowEvent>

#include "platform/platform.h"
#include "platform/window_system.h"
#include "shell/form1.h"

// Forwards the two top-most calls to the window system that Windows() returns, and hands show
// events on to QWidget's own handling.
void ApplyFrame() {}
void UpdateCaption() {}
void AttachToTargetWindow() {}
void ApplyStacking() {}
void NormalizeTopMosts() { Windows().NormalizeTopMosts(); }
void RestoreTopMosts() { Windows().RestoreTopMosts(); }
void UpdateKeyColourMask(const QRect&) {}
void TForm1::FormShow() {}
void TForm1::showEvent(QShowEvent* event) { QWidget::showEvent(event); }
