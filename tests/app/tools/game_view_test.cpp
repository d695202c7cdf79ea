// The game's view of the stored progress, as the tools read it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "game_view/game_view.h"
#include "platform/store/store.h"

namespace sinkhole {
namespace {

// Puts each stored form of the coin total in a fresh in-memory store, then reads it through both
// ReadCoins and ReadProgress. Both must give the same optional, so the single read cannot drift
// from the whole progress.
TEST(GameView, StoredCoinsReadAloneAsInTheWholeProgress) {
    struct Case {
        const char* what;
        std::function<void(Store&)> write;
        // Empty only when the key is absent: a stored 0 or text still gives a value, 0.
        std::optional<float> coins;
    };
    const Case cases[] = {
        {"absent", [](Store&) {}, std::nullopt},
        {"a float", [](Store& s) { s.SetFloat("Coins", 12.5f); }, 12.5f},
        {"an integer", [](Store& s) { s.SetInt("Coins", 40); }, 40.0f},
        {"zero", [](Store& s) { s.SetFloat("Coins", 0); }, 0.0f},
        {"text: a number read of it gives 0", [](Store& s) { s.SetString("Coins", "many"); }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto store = Store::OpenInMemory();
        c.write(*store);
        EXPECT_EQ(game_view::ReadCoins(*store), c.coins);
        EXPECT_EQ(game_view::ReadProgress(*store).coins, c.coins);
    }
}

} // namespace
} // namespace sinkhole
