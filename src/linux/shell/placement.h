#pragma once
// The main window's frame, caption, position, attachment and stacking.

void ApplyFrame();  // from Borderless, once at start-up
void UpdateCaption();
void AttachToTargetWindow();
void ApplyStacking();
// Our stay-on-top windows become ordinary while a box is shown.
void NormalizeTopMosts();
void RestoreTopMosts();

class QRect;
// A borderless window shows what lies behind it through the pixels of the key
// colour 0x400040. The display calls this whenever pixels of the display
// bitmap in `changed` (bitmap coordinates) may have changed; it renews the
// window's see-through mask where needed and does nothing for a framed window.
void UpdateKeyColourMask(const QRect& changed);
