#include "core/display/placement.h"

namespace voxa {

std::u16string CaptionText(const MeterSettings& settings) {
  return settings.ShortName.empty() ? u"VOXA" : settings.ShortName;
}

int32_t WrappedSum(int32_t value, int32_t offset) { return int32_t(uint32_t(value) + uint32_t(offset)); }

std::optional<Point> TargetCorner(WindowSystem& windows, const TargetWindow& target) {
  if (target.title.empty()) return std::nullopt;
  const WindowId window = windows.FindOtherWindow(target.title);
  if (!window) return std::nullopt;
  const std::optional<Rect> rect = windows.OuterRect(window);
  if (!rect) return std::nullopt;
  return Point{WrappedSum(rect->left, target.offsetX), WrappedSum(rect->top, target.offsetY)};
}

void ApplyStacking(WindowSystem& windows, const MeterSettings& settings) {
  const WindowId window = windows.FindWindow(CaptionText(settings));
  if (window) windows.SetTopmost(window, settings.OnTop);
}

}  // namespace voxa
