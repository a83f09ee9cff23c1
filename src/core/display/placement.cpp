#include "core/display/placement.h"

namespace voxa {

std::u16string CaptionText(const MeterSettings& settings) {
  return settings.ShortName.empty() ? u"VOXA" : settings.ShortName;
}

int32_t WrappedSum(int32_t value, int32_t offset) { return int32_t(uint32_t(value) + uint32_t(offset)); }

std::optional<Point> TargetFinder::Corner(WindowSystem& windows, const TargetWindow& target) {
  if (target.title.empty()) return std::nullopt;
  // The version is read before the search: a change while it runs makes the
  // next block search again.
  const uint64_t version = windows.WindowListVersion();
  if (!searched_ || version != listVersion_ || target.title != title_) {
    window_ = windows.FindOtherWindow(target.title);
    searched_ = true;
    listVersion_ = version;
    title_ = target.title;
  }
  if (!window_) return std::nullopt;
  // A window closed meanwhile cannot be measured; its going moves the list
  // on, and the next search finds whatever then carries the title.
  const std::optional<Rect> rect = windows.OuterRect(window_);
  if (!rect) return std::nullopt;
  return Point{WrappedSum(rect->left, target.offsetX), WrappedSum(rect->top, target.offsetY)};
}

void ApplyStacking(WindowSystem& windows, const MeterSettings& settings) {
  const WindowId window = windows.FindWindow(CaptionText(settings));
  if (window) windows.SetTopmost(window, settings.OnTop);
}

}  // namespace voxa
