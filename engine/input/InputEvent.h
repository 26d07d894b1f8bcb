// One scripted or injected input event, in design points for touches (origin bottom left, design
// units of the window, before any layer's scale). Runners queue them; scripts and bots make them.
#pragma once

namespace eng {

struct InputEvent {
    enum class Kind { Down, Move, Up, Cancel, Back, Background, Foreground, Resize };
    Kind kind;
    int id = 0;
    float x = 0, y = 0;  // design point; for Resize: window pixels
};

}  // namespace eng
