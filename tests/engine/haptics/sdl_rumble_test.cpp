/*
 * Checks the path from Haptics::Pulse through the SDL sink to a controller's motors, without
 * hardware. A virtual joystick registered with SDL stores each rumble request, and the test
 * compares these with the values RumbleFor gives. The sink works only while the object returned by
 * Install lives, and the save store must be open because the stored setting can switch pulses off.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/haptics/haptics.hpp"
#include "engine/platform/sdl_rumble.hpp"
#include "engine/store/save_store.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;
using engine::Haptics;
using engine::HapticStrength;
using engine::SaveStore;
using engine::SdlRumble;

namespace {

// A game controller made up in SDL itself, which records what its motors are asked to do.
struct VirtualPad {
    std::vector<std::pair<Uint16, Uint16>> rumbles;
    // Stays -1 until Attach succeeds, which tells the destructor whether there is a device to
    // detach.
    int index = -1;

    // SDL takes a plain C function pointer, so this is static and gets its pad back through
    // userdata; returning 0 reports success.
    static int Rumble(void* self, Uint16 low, Uint16 high) {
        static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
        return 0;
    }
    // SDL keeps the address of this pad as userdata, so the object must not be moved or copied
    // while attached.
    bool Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        desc.userdata = this;
        desc.Rumble = &VirtualPad::Rumble;
        index = SDL_JoystickAttachVirtualEx(&desc);
        return index >= 0;
    }
    ~VirtualPad() {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
};

class SdlRumbleTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(SaveStore::OpenDefault(dir)); }
    void TearDown() override { SaveStore::CloseDefault(); }
    testsupport::TempDir temp{"rumble"};
    const fs::path& dir = temp.path();
};

}  // namespace

TEST_F(SdlRumbleTest, PulsesRumbleAnAttachedControllerWhileTheSinkLives) {
    auto rumble = SdlRumble::Install();
    // An empty result means no controller support on this machine, which skips the test instead of
    // failing it.
    if (!rumble) GTEST_SKIP() << "SDL has no game controller support here";
    VirtualPad pad;
    ASSERT_TRUE(pad.Attach()) << SDL_GetError();  // plugged in after the sink opened

    Haptics::Pulse(0.1f);
    Haptics::Pulse(1.0f);
    SaveStore::SetInt(Haptics::SETTING_KEY, 0);
    Haptics::Pulse(1.0f);  // switched off: no rumble
    const auto light = Haptics::RumbleFor(HapticStrength::Light);
    const auto heavy = Haptics::RumbleFor(HapticStrength::Heavy);
    // Comparing the whole list also proves that the switched-off pulse sent nothing.
    EXPECT_EQ(pad.rumbles,
              (std::vector<std::pair<Uint16, Uint16>>{{light.lowFrequency, light.highFrequency},
                                                      {heavy.lowFrequency, heavy.highFrequency}}));

    // Once the sink goes, pulses are only recorded.
    SaveStore::SetInt(Haptics::SETTING_KEY, 1);
    // The setting is back on, so any silence after this comes from the missing sink and not from
    // the store.
    rumble.reset();
    // Counted after the reset, so a stop request sent while the sink closes is not taken for the
    // pulse's doing.
    const size_t before = pad.rumbles.size();
    Haptics::Pulse(1.0f);
    EXPECT_EQ(pad.rumbles.size(), before);
}
