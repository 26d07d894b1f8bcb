/*
 * Builds the identity on the first call and returns that object ever after.
 */
#include "game/shell/Product.h"

namespace game {

const eng::AppIdentity& product() {
    static const eng::AppIdentity identity{"pan-and-plate", "PAN_AND_PLATE", PP_VERSION, PP_APP_ID};
    return identity;
}

}  // namespace game
