#pragma once
// Shared set-up of the panel toolkit tests: a fresh runtime, a 1080 x 1920 mouse screen and a
// canvas to build widgets under.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.hpp"
#include "engine/core/input.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/screen.hpp"
#include "engine/core/transform.hpp"
#include "engine/gui/button.hpp"
#include "engine/gui/canvas.hpp"
#include "engine/gui/canvas_group.hpp"
#include "engine/gui/gui.hpp"
#include "engine/gui/image.hpp"
#include "engine/gui/raw_image.hpp"
#include "engine/gui/rect_transform.hpp"
#include "engine/gui/scrollbar.hpp"
#include "engine/gui/text.hpp"

namespace engine::testing {

class GuiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Gui::Install();
        Runtime::Reset();
        Screen::SetSize(1080, 1920);
        Input::SetTouchSupported(false);
        canvas = Gui::CreateCanvas("Canvas");
    }
    void TearDown() override {
        Runtime::Reset();
        Screen::SetSize(1080, 1920);
        Input::SetTouchSupported(false);
    }

    /// A widget with an Image, centred at `local` (canvas units) with `size`.
    GameObject* Box(const std::string& name, Transform* parent, Vector2 local, Vector2 size) {
        GameObject* go = Gui::CreateWidget(name, parent ? parent : canvas->transform());
        auto* rt = go->GetComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(local);
        go->AddComponent<Image>();
        return go;
    }
    /// A button widget counting its clicks into `clicks`.
    Button* CountingButton(const std::string& name, Transform* parent, Vector2 local, Vector2 size,
                           int& clicks) {
        GameObject* go = Box(name, parent, local, size);
        auto* b = go->AddComponent<Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }
    /// The name of the topmost widget hit at a point, "" for none.
    static std::string HitName(Vector2 p) {
        GameObject* hit = Gui::Raycast(p);
        return hit ? hit->name : "";
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Runtime::Frame(1.0f / 60);
    }

    Canvas* canvas = nullptr;
};

}  // namespace engine::testing
