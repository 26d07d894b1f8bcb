/*
 * Supplies the bot behind the interface, so callers never name BotProgram.
 */
#include "bot/Autoplay.h"

#include "bot/BotProgram.h"

namespace bot {

std::unique_ptr<Autoplay> createAutoplay() { return std::make_unique<BotProgram>(); }

}  // namespace bot
