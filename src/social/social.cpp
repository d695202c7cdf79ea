/*
 * Registers the social bridge component with the type registry given.
 */
#include "social/social.h"

#include "social/face_book_script.h"

namespace sinkhole {

void RegisterSocialTypes(TypeRegistry& registry) {
    registry.Add<FaceBookScript>();
}

} // namespace sinkhole
