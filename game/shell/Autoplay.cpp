/*
 * Supplies no autoplay: the factory returns null, which callers must expect.
 */
#include "game/shell/Autoplay.h"

namespace game {

std::unique_ptr<Autoplay> createAutoplay() { return nullptr; }

}  // namespace game
