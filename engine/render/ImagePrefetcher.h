// Reads and decodes image files on a worker thread, so that a screen built later finds its images
// ready instead of decoding them in the frame that builds it. Only pixels cross threads: textures
// are still made on the main thread by the texture cache. Without threads (the browser build)
// nothing is prefetched and every image is decoded when first asked for.
#pragma once

#include <condition_variable>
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
    // Waits until every queued file has been decoded.
    void waitIdle();
    // Bytes of decoded pixels waiting to be taken.
    size_t bytesReady();
    // Stops the worker after the file it is on and forgets everything.
    void stop();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, std::string>> queue_;  // file, path
    std::map<std::string, Result> done_;
    std::string current_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace eng
