#pragma once
/// The rule that a level's runner can end its run: the track it follows must run through the trigger
/// box of each finish line of the scene. A track that stops short leaves the level without a result, so
/// the loader and `sinkhole check` refuse such a scene, naming the runner, its track and the line.
#include "platform/core/reflect.h"

namespace sinkhole {

void CheckFinishReach(const Plan& scene, ProblemSink& sink);

} // namespace sinkhole
