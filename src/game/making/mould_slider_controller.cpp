/*
 * Turns fractions of the opening window into band fills and a marker position. OnInit lays out the
 * bands and returns the cursor to zero, and SetTimeValue then moves the cursor alone. Both go
 * through SetCursor, which keeps the fill and the scroll bar at one value.
 */
#include "game/making/mould_slider_controller.hpp"

#include "engine/core/float_text.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/scrollbar.hpp"
#include "game/scene/wiring.hpp"

namespace game {

namespace {

void SetCursor(engine::Image* bar, float value) {
    if (!bar) return;
    bar->SetFillAmount(value);
    if (auto* cursor = bar->gameObject()->GetComponent<engine::Scrollbar>()) cursor->SetValue(value);
}

}  // namespace

std::string MouldSliderController::ReversedWindowMessage(float originValue, float endValue) {
    return "结尾值大于初始值，请检查参数  originValue:" + engine::FloatText(originValue) +
           "    endvalue: " + engine::FloatText(endValue);
}

void MouldSliderController::OnInit(float OriginValue, float EndValue) {
    if (OriginValue > EndValue) {
        engine::Log::Error(ReversedWindowMessage(OriginValue, EndValue));
        return;
    }
    SetCursor(timeTiao.Get(), 0);
    // The expression reduces to the midpoint of the two values less 0.5: 0.4 and 0.8 give 0.1, so
    // x is 50.
    if (auto* marker = goodImage.Get())
        marker->transform()->SetLocalPosition(
            {(0.5f - ((1 - OriginValue) + (1 - EndValue)) * 0.5f) * WIDTH, GOOD_MARKER_Y, 0});
    if (auto* green = greenTiao.Get()) green->SetFillAmount(1 - OriginValue);
    // With 0.4 and 0.8, green fills 0.6 and red 0.2, so green stays visible between the two
    // values.
    if (auto* red = redTiao.Get()) red->SetFillAmount(1 - EndValue);
}

void MouldSliderController::SetTimeValue(float timeValue) {
    SetCursor(timeTiao.Get(), timeValue);
}

void MouldSliderController::CheckReferences() {
    RequireWired(*this, "MouldSliderController",
                 {REQUIRED(greenTiao), REQUIRED(redTiao), REQUIRED(timeTiao), REQUIRED(goodImage)});
}

}  // namespace game
