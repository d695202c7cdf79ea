#pragma once
/// Keeps the best score of each level and shows it on the win panel: when the panel shows, the
/// player's `TotalScore` is compared with the stored best of the level's scene (the float key
/// "BestScore" followed by the build index, e.g. "BestScore3"); a higher score is stored. The label
/// shows "BEST " and the best as a whole number, "NEW BEST " and the score when it beat a stored best.
#include <string>

#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sinkhole {

class Store;
class Text;

class BestScore : public Component {
public:
    /// The label that shows the best; set in the scene.
    Ref<Text> Label;

    /// The store key of the best score of the scene at `buildIndex`.
    static std::string KeyOf(int buildIndex);
    /// Keeps `score` as the best of the scene at `buildIndex` when it is higher than the stored one
    /// (or none is stored) and gives the label's text.
    static std::string Record(Store& store, int buildIndex, float score);

    void OnEnable() override;
    static void Reflect(TypeBuilder<BestScore>& t);
};

} // namespace sinkhole
