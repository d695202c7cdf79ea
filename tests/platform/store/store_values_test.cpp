// Typed values and the cross-type read rules, on an in-memory store.
#include <gtest/gtest.h>

#include "platform/store/store.h"

#include <climits>
#include <functional>
#include <limits>

using namespace sinkhole;

namespace {

// The three defaults differ from every value the cases write and from zero and empty, so a read
// that fell back to its default cannot pass for a converted value.
constexpr int kIntDefault = 77;
constexpr float kFloatDefault = 7.5f;
constexpr const char* kStringDefault = "fallback";

// One write and what each of the three getters must then return for the same key.
struct ReadCase {
    const char* what;
    std::function<void(Store&)> write; // empty: the key stays absent
    int asInt;
    float asFloat;
    std::string asString;
};

} // namespace

TEST(Store, ReadsFollowTheCrossTypeRules) {
    // Ints and floats read as each other, while a string converts to neither and neither converts
    // to a string: 42 read as a string gives the default, not "42". 3e9 lies above 2147483647 and
    // so reads as INT_MAX. The clamp is needed because casting a float outside the int range is
    // undefined in C++.
    const ReadCase cases[] = {
        {"int reads as itself and as a float", [](Store& s) { s.SetInt("k", 42); }, 42, 42.f, kStringDefault},
        {"negative int", [](Store& s) { s.SetInt("k", -7); }, -7, -7.f, kStringDefault},
        {"int extremes survive", [](Store& s) { s.SetInt("k", INT_MIN); }, INT_MIN, float(INT_MIN),
         kStringDefault},
        {"float cuts toward zero as an int", [](Store& s) { s.SetFloat("k", 2.9f); }, 2, 2.9f,
         kStringDefault},
        {"negative float cuts toward zero", [](Store& s) { s.SetFloat("k", -2.9f); }, -2, -2.9f,
         kStringDefault},
        {"float beyond the int range clamps", [](Store& s) { s.SetFloat("k", 3e9f); }, INT_MAX, 3e9f,
         kStringDefault},
        {"infinity clamps", [](Store& s) { s.SetFloat("k", -std::numeric_limits<float>::infinity()); },
         INT_MIN, -std::numeric_limits<float>::infinity(), kStringDefault},
        {"numeric-looking string is still a string", [](Store& s) { s.SetString("k", "12"); }, kIntDefault,
         kFloatDefault, "12"},
        {"empty string is a value, not an absence", [](Store& s) { s.SetString("k", ""); }, kIntDefault,
         kFloatDefault, ""},
        {"absent key reads as the defaults", nullptr, kIntDefault, kFloatDefault, kStringDefault},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases use the key "k", so each needs a store of its own; the absent case would
        // otherwise find the value of the one before.
        auto store = Store::OpenInMemory();
        if (c.write) c.write(*store);
        EXPECT_EQ(store->HasKey("k"), c.write != nullptr);
        EXPECT_EQ(store->GetInt("k", kIntDefault), c.asInt);
        EXPECT_EQ(store->GetFloat("k", kFloatDefault), c.asFloat);
        EXPECT_EQ(store->GetString("k", kStringDefault), c.asString);
    }
}

TEST(Store, ParameterlessDefaultsAreZeroAndEmpty) {
    auto store = Store::OpenInMemory();
    store->SetString("s", "x");
    EXPECT_EQ(store->GetInt("absent"), 0);
    // The key exists but holds a string, so a float read gives the same zero as an absent key.
    EXPECT_EQ(store->GetFloat("s"), 0.f);
    EXPECT_EQ(store->GetString("absent"), "");
    EXPECT_FALSE(store->GetEntry("absent").has_value());
}

TEST(Store, FloatsComeBackBitForBitSoFractionsAddUp) {
    auto store = Store::OpenInMemory();
    // On the first turn the key is absent and reads as 0. Any rounding in storage would feed into
    // the next sum, so the stored value would drift away from the one computed here.
    float coins = 0;
    for (int i = 0; i < 10; ++i) {
        coins = store->GetFloat("Coins") + 0.1f; // the wallet's pattern: read, add, write
        store->SetFloat("Coins", coins);
    }
    // Compared exactly on purpose. The float sum ends at about 1.0000001, not at 1, and that last
    // bit has to survive; only the text form rounds it away.
    EXPECT_EQ(store->GetFloat("Coins"), coins);
    EXPECT_EQ(store->GetEntry("Coins")->text, "1") << "ten times 0.1f, shown with 7 digits";
}

TEST(Store, WriteReplacesTypeAndDeleteRemovesOnlyThatKey) {
    auto store = Store::OpenInMemory();
    store->SetInt("Level", 3);
    store->SetInt("Other", 1);
    store->SetString("Level", "three");
    EXPECT_EQ(store->GetEntry("Level")->type, Store::Type::String);
    // The default of -1 matters: it can be told apart from both the old 3 and a plain 0.
    EXPECT_EQ(store->GetInt("Level", -1), -1) << "the int is gone, not kept beside the string";
    store->DeleteKey("Level");
    store->DeleteKey("Level"); // deleting an absent key is harmless
    EXPECT_FALSE(store->HasKey("Level"));
    EXPECT_EQ(store->GetInt("Other"), 1);
}

// Readers skip reading again while the count stands still: every kind of write must move it.
TEST(Store, EveryWriteAndDeleteMovesTheWriteCountAndReadsDoNot) {
    auto store = Store::OpenInMemory();
    uint64_t seen = store->writeCount();
    // Deleting an absent key and writing the value already there change nothing in the store, yet
    // they must move the count too.
    const std::function<void(Store&)> writes[] = {
        [](Store& s) { s.SetInt("k", 1); },      [](Store& s) { s.SetFloat("k", 2.5f); },
        [](Store& s) { s.SetString("k", "x"); }, [](Store& s) { s.DeleteKey("k"); },
        [](Store& s) { s.DeleteKey("absent"); }, [](Store& s) { s.SetFloat("k", 2.5f); }, // the same value
    };
    for (const auto& write : writes) {
        write(*store);
        // Only growth is required, not a step of one. Updating the seen count after each write
        // makes every one of them prove its own move.
        EXPECT_GT(store->writeCount(), seen);
        seen = store->writeCount();
    }
    (void)store->GetFloat("k");
    (void)store->HasKey("k");
    (void)store->List();
    // The three reads above ran after the last recorded count, so equality shows that none of them
    // moved it.
    EXPECT_EQ(store->writeCount(), seen);
}

TEST(Store, ListIsSortedByKeyWithTypeAndText) {
    auto store = Store::OpenInMemory();
    store->SetFloat("b", 1e-05f);
    store->SetString("a", "x");
    store->SetInt("c", -12);
    store->SetFloat("B", 12.5f);
    auto list = store->List();
    // Stops the test on a wrong size, since the loop below indexes four elements.
    ASSERT_EQ(list.size(), 4u);
    // Keys sort by byte value, so the capital "B" (66) comes before "a" (97) although it was
    // written last.
    const Store::Entry expected[] = {
        {"B", Store::Type::Float, "12.5"},
        {"a", Store::Type::String, "x"},
        {"b", Store::Type::Float, "1E-05"},
        {"c", Store::Type::Int, "-12"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].key, expected[i].key);
        EXPECT_EQ(list[i].type, expected[i].type) << list[i].key;
        EXPECT_EQ(list[i].text, expected[i].text) << list[i].key;
    }
}

TEST(Store, KeysAndValuesWithQuotesAndSqlAreStoredLiterally) {
    auto store = Store::OpenInMemory();
    const std::string nasty = "x'); DROP TABLE entries; --\"%_*";
    // The length is passed explicitly because a string built from the bare literal would end at
    // the NUL and become "a".
    const std::string withNul("a\0b", 3);
    store->SetInt("Level", 4);
    store->SetString(nasty, nasty);
    store->SetInt(withNul, 9);
    EXPECT_EQ(store->GetString(nasty), nasty);
    EXPECT_EQ(store->GetInt(withNul), 9);
    EXPECT_FALSE(store->HasKey("a")) << "a key is not cut at a NUL byte";
    EXPECT_FALSE(store->HasKey("x%")) << "keys are matched exactly, never as patterns";
    EXPECT_EQ(store->GetInt("Level"), 4) << "the table survived";
    // As a pattern, "%" would match every key and empty the store. Taken literally it matches
    // none, so the three keys written above remain.
    store->DeleteKey("%");
    EXPECT_EQ(store->List().size(), 3u);
}

// NaN is the one float shown here to be refused; infinity is stored. The refusal leaves the old 5
// in place and prints a single line naming the key.
TEST(Store, NotANumberIsRefusedAndTheOldValueKept) {
    auto store = Store::OpenInMemory();
    store->SetFloat("Coins", 5.f);
    testing::internal::CaptureStderr();
    store->SetFloat("Coins", std::numeric_limits<float>::quiet_NaN());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store->GetFloat("Coins"), 5.f);
    EXPECT_NE(err.find("'Coins'"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}
