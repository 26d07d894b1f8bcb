#include "bot/Autoplay.h"

#include "bot/BotProgram.h"

namespace game {

std::unique_ptr<Autoplay> createAutoplay() { return std::make_unique<bot::BotProgram>(); }

}  // namespace game
