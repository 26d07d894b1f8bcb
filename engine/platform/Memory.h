// How the process's allocator treats pictures. A picture's pixels (and the GL driver's copy of them)
// live for a screen or two, then are freed: the desktop's allocator is told to map blocks that large
// on their own, so freeing them gives the memory back to the system instead of leaving holes in the
// heap that the next screen's pictures do not fit. Called once at start-up (startServices).
#pragma once

namespace eng {

void returnPictureMemoryToTheSystem();

// Gives the free pages inside the heap back to the system: called at every screen change, when the
// screen just left and the driver's work for it have freed many small blocks between live ones,
// which no trimming of the heap's top reaches.
void returnFreedMemoryToTheSystem();

}  // namespace eng
