// Reads and decodes image files on a worker thread, so that a screen built later finds its images
// ready instead of decoding them in the frame that builds it. Only pixels cross threads: textures
// are still made on the main thread by the texture cache. Without threads (the browser build)
// nothing is prefetched and every image is decoded when first asked for.
//
// What waits to be taken is bounded by a byte budget: the worker decodes ahead, in the order the
// files were queued, only while the next picture fits, and goes on as pictures are taken. A picture
// it has not reached is decoded by whoever asks for it, as without the worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/render/ImageCodec.h"

namespace eng {

class ImagePrefetcher {
public:
    ImagePrefetcher() = default;
    ~ImagePrefetcher();
    ImagePrefetcher(const ImagePrefetcher&) = delete;
    ImagePrefetcher& operator=(const ImagePrefetcher&) = delete;

    // Bytes of decoded pixels that may wait to be taken. A picture larger than the whole budget is
    // never decoded ahead.
    void setBudget(size_t bytes);
    size_t budget();
    // Bytes of decoded pixels held outside the pool that count against the same budget (textures
    // made but not yet uploaded): the worker waits while they fill it, and when they leave too
    // little room, the pictures decoded furthest ahead are dropped and queued again at the front.
    // Once told, a picture taken counts as held elsewhere until the next call says otherwise.
    void setHeldElsewhere(size_t bytes);

    // Queues `file`, found at `path`, behind the files already queued.
    void add(const std::string& file, const std::string& path);

    struct Result {
        bool decoded = false;
        DecodedImage image;
        std::string reason;  // why reading or decoding failed
    };
    // The result for `file` when it was queued: waits if the worker is on it right now, takes it out
    // of the queue if the worker has not reached it (the caller decodes it itself then: false).
    bool take(const std::string& file, Result& out);
    // Waits until the worker has nothing more to do for now: every queued file decoded, or the next
    // one waiting for room in the budget.
    void waitIdle();
    // Bytes of decoded pixels waiting to be taken.
    size_t bytesReady();
    // Stops the worker after the file it is on and forgets everything.
    void stop();

private:
    void work();
    void giveBackOverBudget();  // with mutex_ held

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, std::string>> queue_;  // file, path
    std::map<std::string, Result> done_;
    std::deque<std::pair<std::string, std::string>> decodedOrder_;  // file, path: done_'s pixels in decoding order
    std::string current_;  // read, being decoded or waiting for room; emptied when taken meanwhile
    std::string currentPath_;
    bool waitingForRoom_ = false;
    size_t waitingNeed_ = 0;  // the bytes it waits room for
    size_t held_ = 0;         // bytes of pixels in done_
    size_t elsewhere_ = 0;    // see setHeldElsewhere
    size_t decoding_ = 0;     // the bytes of the picture being decoded
    bool toldElsewhere_ = false;
    size_t budget_ = SIZE_MAX;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng
