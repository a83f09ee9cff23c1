// Closing the setup dialog moves capture to the device chosen in its list.
#include "audio/capture.h"
#include "platform/core_bridge.h"
#include "platform/user_interface.h"
#include "settings/form2.h"

void TForm2::FormClose() {
  const int selected = ComboBox1->currentIndex();
  try {
    // Its start may reset the stored device in the settings file.
    CaptureWithCurrentPaths().ChooseDevice(selected, selected < 0 ? std::u16string() : U(ComboBox1->itemText(selected)));
  } catch (const voxa::ProgramError& error) {
    throw ProgramError(Q(error.Message()));
  }
}
