// The Windows program: builds the core's objects over this layer's
// adapters, binds the two forms to their native windows and runs the
// message loop. Nothing here decides what the meter does.
#include "windows/win32.h"
#include <shellapi.h>

#include <string>
#include <vector>

#include "core/forms/form1.h"
#include "windows/form2_binding.h"
#include "windows/main_window.h"
#include "windows/platform.h"
#include "windows/wide_text.h"

namespace {

// The main window's own part of Form1View: frame, caption and size.
class MainView : public voxa::Form1View {
 public:
  explicit MainView(win::MainWindow& window) : window_(window) {}
  void SetBorderless(bool borderless) override { window_.SetBorderless(borderless); }
  void SetCaption(const std::u16string& caption) override {
    window_.SetCaption(win::FromU16(caption));
  }
  void SetClientSize(int width, int height) override { window_.SetClientSize(width, height); }
  // The picture fills the client area from its corner; the window system
  // adapter sizes the surface to each display bitmap it shows.
  void SetPictureSize(int, int) override {}

 private:
  win::MainWindow& window_;
};

// The arguments after the program's name, as the user typed them.
std::vector<std::u16string> Arguments() {
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::u16string> arguments;
  for (int i = 1; list && i < count; ++i) arguments.push_back(win::ToU16(list[i]));
  if (list) LocalFree(list);
  return arguments;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  win::MainWindow window(L"");
  win::UserInterfaceAdapter ui(window.Handle());
  win::WindowSystemAdapter windows(window.Window());
  win::FileSystemAdapter files;
  win::PictureDecoderAdapter pictures;
  win::WaveInputAdapter input(window.Handle());
  // The immediate ends stop the recording first too, as the loop's end does.
  ui.beforeEnd = [&input] { input.StopAllForExit(); };

  voxa::MeterSettings settings;
  voxa::SettingsPaths paths;
  paths.separator = u"\\";
  voxa::TargetWindow target;
  voxa::SettingsFile file(files, ui, windows, paths);
  voxa::LevelTable table;
  table.Build();
  voxa::TForm1 form({ui, windows, files, pictures, input, settings, paths, target, file, table});
  MainView view(window);
  form.Bind(&view);
  win::Form2Binding dialog(form.Form2, window.Handle());

  // An error no handler caught is reported, and the program goes on, as the
  // application's own error report does: its message as a sentence, with a
  // full stop unless it ends in one, under the application's title. It
  // must not cross the system's window procedure as an exception.
  auto guarded = [&ui](auto&& handler) {
    try {
      handler();
    } catch (const voxa::ProgramError& error) {
      std::u16string text = error.Message();
      if (text.empty() || text.back() != u'.') text += u'.';
      ui.ErrorReport(text, voxa::kApplicationTitle);
    }
  };
  // A resize made outside the system's sizing loop, by an X window manager
  // when the program runs under wine, sends no WM_SIZING; it reaches the
  // program as WM_SIZE alone and gets the same rule from there, one resize
  // behind as in the loop: from the client height before it.
  bool inSizingLoop = false;
  int clientHeightBefore = -1;
  bool activated = false;
  window.onMessage = [&](unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
    bool handled = false;
    guarded([&] { handled = input.HandleMessage(message, wParam, lParam); });
    if (handled) return true;
    switch (message) {
      case WM_ACTIVATE:
        // The first activation only: the window is activated again whenever
        // the setup dialog closes, and putting the stored calibration back
        // into the box then would undo what the user just typed and confirmed.
        if (LOWORD(wParam) != WA_INACTIVE && !activated) {
          activated = true;
          guarded([&] { form.FormActivate(); });
        }
        return false;
      case WM_ENTERSIZEMOVE:
        inSizingLoop = true;
        return false;
      case WM_EXITSIZEMOVE:
        inSizingLoop = false;
        return false;
      case WM_SIZE: {
        const int before = clientHeightBefore;
        // Minimized or maximized is no size the user chose for the picture.
        clientHeightBefore = wParam == SIZE_RESTORED ? int(HIWORD(lParam)) : -1;
        if (wParam != SIZE_RESTORED || inSizingLoop || !form.canResizeAttached || before < 0 ||
            before == clientHeightBefore)
          return false;
        int width = LOWORD(lParam), height = HIWORD(lParam);
        bool resize = true;
        guarded([&] { form.FormCanResize(before, width, height, resize); });
        return false;
      }
      case WM_SIZING: {
        if (!form.canResizeAttached) return false;
        auto* proposed = reinterpret_cast<RECT*>(lParam);
        RECT outer, client;
        GetWindowRect(window.Handle(), &outer);
        GetClientRect(window.Handle(), &client);
        const int frameW = (outer.right - outer.left) - client.right;
        const int frameH = (outer.bottom - outer.top) - client.bottom;
        int width = proposed->right - proposed->left - frameW;
        int height = proposed->bottom - proposed->top - frameH;
        bool resize = true;
        guarded([&] { form.FormCanResize(client.bottom, width, height, resize); });
        if (!resize) {
          *proposed = outer;
        } else {
          // The edge the user holds moves; the opposite one stays.
          if (wParam == WMSZ_LEFT || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT)
            proposed->left = proposed->right - width - frameW;
          else
            proposed->right = proposed->left + width + frameW;
          if (wParam == WMSZ_TOP || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT)
            proposed->top = proposed->bottom - height - frameH;
          else
            proposed->bottom = proposed->top + height + frameH;
        }
        result = TRUE;
        return true;
      }
      default:
        return false;
    }
  };
  window.onMouseDown = [&](int button) {
    guarded([&] {
      form.Image1MouseDown(button == 0   ? voxa::MouseButton::Left
                           : button == 1 ? voxa::MouseButton::Right
                                         : voxa::MouseButton::Middle);
    });
  };
  window.onKeyUp = [&](int key) { guarded([&] { form.FormKeyUp(key); }); };
  window.onCloseQuery = [&] {
    bool canClose = true;
    guarded([&] { form.FormCloseQuery(canClose); });
    return canClose;
  };
  window.onClose = [&] { guarded([&] { form.FormClose(); }); };

  guarded([&] { form.FormCreate(Arguments()); });
  window.Show();
  guarded([&] { form.FormShow(); });

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // The device is still recording into the capture's blocks. Returning would
  // run the destructors and free those blocks while the driver may still be
  // writing into them, and wine's sound driver has been seen to crash when
  // the process ends under a running recording; so the recording stops
  // first, and the process ends here with everything else it holds.
  input.StopAllForExit();
  ExitProcess(0);
}
