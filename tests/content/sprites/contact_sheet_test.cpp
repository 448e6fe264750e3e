// Writes every panel picture, and one contact sheet of them all, as PNG files for people to look
// at, when FROSTMILL_SPRITE_DIR names a folder; also prints how long each picture took to draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

#include "content/sprites/panel_sprites.hpp"
#include "content/sprites/test_catalog.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/texture2d.hpp"
#include "engine/gui/font.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace {

using engine::Resources;
using engine::Texture2D;

/// Rows top down, as image files keep them.
std::vector<uint8_t> TopDown(const Texture2D& t) {
    // Four bytes a pixel. The cast comes first so that the whole product is worked out in size_t.
    std::vector<uint8_t> out(static_cast<size_t>(t.width()) * t.height() * 4);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            engine::Color32 c = t.GetPixel32(x, y);
            // Texture row 0 is the bottom one, so rows are written in reverse: in a picture 100
            // high, y 0 lands in file row 99 and y 99 in row 0.
            uint8_t* o = &out[(static_cast<size_t>(t.height() - 1 - y) * t.width() + x) * 4];
            o[0] = c.r;
            o[1] = c.g;
            o[2] = c.b;
            o[3] = c.a;
        }
    return out;
}

// The stride of width * 4 says that rows follow each other without padding, just as TopDown packs
// them. stb returns 0 on failure, which becomes false here.
bool WritePng(const std::filesystem::path& file, const Texture2D& t) {
    auto rows = TopDown(t);
    return stbi_write_png(file.string().c_str(), t.width(), t.height(), 4, rows.data(), t.width() * 4) != 0;
}

// Works on its own copy of the path and flattens it, so that all pictures land in one folder
// without subfolders: a/b/c becomes a_b_c.png.
std::string FileNameOf(std::string path) {
    for (char& c : path)
        if (c == '/') c = '_';
    return path + ".png";
}

TEST(ContentSpritesContactSheet, WritesEveryPictureWhenAsked) {
    const char* dir = std::getenv("FROSTMILL_SPRITE_DIR");
    // An unset and an empty variable both skip, so an ordinary test run draws and writes nothing.
    if (!dir || !*dir) GTEST_SKIP() << "set FROSTMILL_SPRITE_DIR to write the pictures";
    std::filesystem::create_directories(dir);
    engine::Font::Default();  // the font file is read once per process, not per picture

    // Start-up cost with the shipped configuration's names: every picture drawn once.
    {
        // The clocks start after registration, so this pass measures the loads alone.
        Resources::UnregisterAll();
        auto shipped = sprites_test::ShippedCatalog();
        content::RegisterPanelSprites(shipped);
        auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        // Each comparison adds 0 or 1, so a picture that fails to load lowers the printed count
        // and does not fail the test.
        size_t count = 0;
        for (const std::string& path : content::PanelSpritePaths(shipped))
            count += Resources::Load<engine::Sprite>(path) != nullptr;
        for (const std::string& path : content::PanelTexturePaths(shipped))
            count += Resources::Load<Texture2D>(path) != nullptr;
        std::cout << "shipped configuration: " << count << " pictures in "
                  << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()
                  << " ms (" << 1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC
                  << " ms of processor time)\n";
    }
    // Starts again from an empty registry: a sprite that is already loaded comes back without
    // being drawn, which would spoil the timings below.
    Resources::UnregisterAll();
    auto catalog = sprites_test::TestCatalog();
    content::RegisterPanelSprites(catalog);
    // Holds shared ownership of the textures, because the sheet is put together long after the
    // loop's own sprite handles are gone.
    std::vector<std::pair<std::string, std::shared_ptr<Texture2D>>> pictures;
    std::vector<std::pair<double, std::string>> timings;
    auto clock = std::chrono::steady_clock::now;
    auto total0 = clock();
    const std::clock_t cpu0 = std::clock();
    for (const std::string& path : content::PanelSpritePaths(catalog)) {
        auto t0 = clock();
        auto sprite = Resources::Load<engine::Sprite>(path);
        // The time is taken before the checks and the bookkeeping, so it covers the load only.
        timings.push_back({std::chrono::duration<double, std::milli>(clock() - t0).count(), path});
        ASSERT_TRUE(sprite) << path;
        pictures.push_back({path, sprite->texture});
    }
    for (const std::string& path : content::PanelTexturePaths(catalog)) {
        auto t0 = clock();
        auto texture = Resources::Load<Texture2D>(path);
        timings.push_back({std::chrono::duration<double, std::milli>(clock() - t0).count(), path});
        ASSERT_TRUE(texture) << path;
        pictures.push_back({path, texture});
    }
    double total = std::chrono::duration<double, std::milli>(clock() - total0).count();
    double cpu = 1000.0 * static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
    // Sorting through reverse iterators leaves the largest time at the front; equal times are
    // ordered by path.
    std::sort(timings.rbegin(), timings.rend());
    std::cout << "drew " << pictures.size() << " pictures in " << total << " ms (" << cpu
              << " ms of processor time); slowest:\n";
    for (size_t i = 0; i < std::min<size_t>(10, timings.size()); ++i)
        std::cout << "  " << timings[i].first << " ms  " << timings[i].second << "\n";

    // The contact sheet: pictures in rows on a soft two-tone check, so clear parts show.
    const int sheetWidth = 1600, gap = 12;
    // Here x and y are the top left corner of the next picture, with y counted down from the top
    // of the sheet.
    int x = gap, y = gap, rowHeight = 0;
    std::vector<std::tuple<int, int, const Texture2D*>> placed;
    for (auto& [path, t] : pictures) {
        ASSERT_TRUE(WritePng(std::filesystem::path(dir) / FileNameOf(path), *t)) << path;
        // Starts a new row when the picture and its right margin no longer fit. Pictures 512 wide
        // start at 12, 536 and 1060; a fourth at 1584 would pass 1600, so it wraps, and y moves
        // down by the tallest picture of the row plus the gap.
        if (x + t->width() + gap > sheetWidth) {
            x = gap;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        // The raw pointers stay valid because pictures keeps the textures alive to the end of the
        // test.
        placed.push_back({x, y, t.get()});
        x += t->width() + gap;
        rowHeight = std::max(rowHeight, t->height());
    }
    const int sheetHeight = y + rowHeight + gap;
    Texture2D sheet(sheetWidth, sheetHeight);
    for (int py = 0; py < sheetHeight; ++py)
        for (int px = 0; px < sheetWidth; ++px) {
            // The check has squares of 16 pixels: the square at (0, 0) is the darker one and its
            // neighbours are lighter.
            bool dark = ((px / 16) + (py / 16)) % 2 == 0;
            sheet.SetPixel32(
                px, py, dark ? engine::Color32{196, 214, 236, 255} : engine::Color32{226, 236, 248, 255});
        }
    for (auto& [ox, oy, t] : placed)
        for (int ty = 0; ty < t->height(); ++ty)
            for (int tx = 0; tx < t->width(); ++tx) {
                // The alpha serves as the blend weight, so a fully clear pixel leaves the check as
                // it is.
                engine::Color src = t->GetPixel(tx, ty);
                // Turns the layout's downward y into the texture's upward one. On a sheet 1000
                // high, a picture 100 high placed at oy 12 has its top row, ty 99, at sy 987 and
                // its bottom row at 888.
                int sx = ox + tx, sy = sheetHeight - 1 - (oy + (t->height() - 1 - ty));
                engine::Color dst = sheet.GetPixel(sx, sy);
                sheet.SetPixel(
                    sx, sy,
                    engine::Color::LerpUnclamped(dst, src, src.a) + engine::Color(0, 0, 0, 1 - dst.a));
            }
    ASSERT_TRUE(WritePng(std::filesystem::path(dir) / "contact_sheet.png", sheet));
    Resources::UnregisterAll();
}

}  // namespace
