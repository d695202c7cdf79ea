#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "platform/core/near_name.h"

using namespace sinkhole;

TEST(NearName, SuggestsOnlyANameOneEditAway) {
    const std::array<std::string_view, 3> known = {"linear", "smooth", "Rigidbody"};
    const struct {
        const char* given;
        const char* suggestion; ///< empty for none
    } cases[] = {
        {"smoth", "; did you mean 'smooth'?"},        // a letter left out
        {"smoothh", "; did you mean 'smooth'?"},      // one too many
        {"linaar", "; did you mean 'linear'?"},       // one replaced
        {"RigidBody", "; did you mean 'Rigidbody'?"}, // case counts as an edit
        {"Rigdibody", "; did you mean 'Rigidbody'?"}, // two neighbours swapped
        {"smooth", ""},                               // the name itself needs no suggestion
        {"smo", ""},                                  // three edits away
        {"lniaer", ""},                               // two swaps
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DidYouMean(c.given, known), c.suggestion) << c.given;
}
