// Whether images may be decoded on a worker thread ahead of need. Each platform answers in its own
// backend: the desktop (prefetch/threads/) yes; the browser build runs without threads
// (prefetch/web/), so there every image is decoded when first asked for.
#pragma once

namespace eng {

bool backgroundDecodingAvailable();

}  // namespace eng
