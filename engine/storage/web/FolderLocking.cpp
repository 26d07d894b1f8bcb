#include "engine/storage/StoreFiles.h"

namespace eng {

// The browser build has no other process on its folder; its tabs lock in the page.
int StoreFiles::lock(int) { return 0; }

}  // namespace eng
