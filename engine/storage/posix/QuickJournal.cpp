#include "engine/storage/StoreFiles.h"

namespace eng {

// A desktop's file reaches the disk at once: no second copy is needed.
std::string StoreFiles::readQuickJournal(const std::string&) { return {}; }
void StoreFiles::writeQuickJournal(const std::string&, const std::string&) {}

}  // namespace eng
