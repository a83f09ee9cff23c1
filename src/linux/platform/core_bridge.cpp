#include "platform/core_bridge.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "platform/user_interface.h"
#include "platform/window_system.h"
#include "shell/form1.h"

namespace {

class QtTimer : public voxa::Timer {
 public:
  explicit QtTimer(std::function<void()> tick) { QObject::connect(&timer_, &QTimer::timeout, std::move(tick)); }
  void Start(int ms) override { timer_.start(ms); }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

class BridgeUI : public voxa::UserInterface {
 public:
  void MessageBox(const std::u16string& text, const std::u16string& caption) override {
    UI().MessageBox(Q(text), Q(caption));
  }
  void ErrorReport(const std::u16string& text, const std::u16string& caption) override {
    UI().ErrorReport(Q(text), Q(caption));
  }
  bool InputQuery(const std::u16string& caption, const std::u16string& prompt,
                  std::u16string& value) override {
    QString answer = Q(value);
    if (!UI().InputQuery(Q(caption), Q(prompt), answer)) return false;
    value = U(answer);
    return true;
  }
  bool ChooseColor(uint32_t& colour) override { return UI().ChooseColor(colour); }
  bool ChooseFile(const voxa::FileDialogRequest& request, std::u16string& path) override {
    QString chosen;
    if (!UI().ChooseFile({Q(request.filter), Q(request.initialFolder), Q(request.defaultExtension)},
                         chosen))
      return false;
    path = U(chosen);
    return true;
  }
  voxa::ShellResult ShellOpen(const std::u16string& target) override {
    if (UI().ShellOpen(Q(target))) return voxa::ShellResult::Opened;
    return QFileInfo(Q(target)).exists() ? voxa::ShellResult::NoOpener : voxa::ShellResult::NotFound;
  }
  voxa::ShellResult ShellExplore(const std::u16string& folder) override {
    if (UI().ShellExplore(Q(folder))) return voxa::ShellResult::Opened;
    return QFileInfo(Q(folder)).exists() ? voxa::ShellResult::NoOpener : voxa::ShellResult::NotFound;
  }
  [[noreturn]] void EndProcess() override {
    UI().EndProcess();
    std::abort();  // EndProcess does not come back; this only tells the compiler
  }
  void Terminate() override { QCoreApplication::exit(0); }
  std::unique_ptr<voxa::Timer> CreateTimer(std::function<void()> onTick) override {
    return std::make_unique<QtTimer>(std::move(onTick));
  }
  voxa::NumberFormat UserNumberFormat() override {
    const QLocale locale;
    voxa::NumberFormat format;
    format.decimalPoint = locale.decimalPoint().front().unicode();
    format.groupSeparator = locale.groupSeparator().isEmpty() ? u',' : locale.groupSeparator().front().unicode();
    format.minusSign = locale.negativeSign().front().unicode();
    format.plusSign = locale.positiveSign().front().unicode();
    return format;
  }
};

class BridgeWindows : public voxa::WindowSystem {
 public:
  voxa::WindowId FindWindow(const std::u16string& title) override { return Windows().FindWindow(Q(title)); }
  voxa::WindowId FindOtherWindow(const std::u16string& title) override {
    return Windows().FindOtherWindow(Q(title));
  }
  std::optional<voxa::Rect> OuterRect(voxa::WindowId window) override {
    ScreenRect rect;
    if (!Windows().GetWindowRect(NativeWindow(window), rect)) return std::nullopt;
    return voxa::Rect{rect.left, rect.top, rect.right, rect.bottom};
  }
  void SetTopmost(voxa::WindowId window, bool topmost) override {
    Windows().SetTopmost(NativeWindow(window), topmost);
  }
  void NormalizeTopMosts() override { Windows().NormalizeTopMosts(); }
  void RestoreTopMosts() override { Windows().RestoreTopMosts(); }
  voxa::Point MainWindowPosition() override { return Form1 ? voxa::Point{Form1->x(), Form1->y()} : voxa::Point{}; }
  void MoveMainWindow(voxa::Point at) override {
    if (Form1) Form1->move(at.x, at.y);
  }
  void DragMainWindow() override {
    if (Form1) Windows().DragMove(Form1);
  }
  void SetSeeThrough(bool, uint32_t) override {}
  void ShowChangedArea(const voxa::Bitmap32&, const voxa::Rect&) override {}
};

}  // namespace

voxa::UserInterface& CoreUI() {
  static BridgeUI bridge;  // stateless: forwards every call
  return bridge;
}

voxa::WindowSystem& CoreWindows() {
  static BridgeWindows bridge;  // stateless: forwards every call
  return bridge;
}
