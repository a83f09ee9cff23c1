#pragma once
// The main window's frame, caption, position, attachment and stacking.

void ApplyFrame();  // from Borderless, once at start-up
void UpdateCaption();
void AttachToTargetWindow();
void ApplyStacking();
// Our stay-on-top windows become ordinary while a box is shown.
void NormalizeTopMosts();
void RestoreTopMosts();
