#include "engine/render/ImagePrefetcher.h"

#include <algorithm>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/render/BackgroundDecoding.h"

namespace eng {

ImagePrefetcher::~ImagePrefetcher() { stop(); }

void ImagePrefetcher::add(const std::string& file, const std::string& path) {
    if (!backgroundDecodingAvailable()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (done_.count(file) > 0 || file == current_) return;
    for (const auto& queued : queue_)
        if (queued.first == file) return;
    queue_.emplace_back(file, path);
    stopping_ = false;
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    changed_.notify_all();
}

bool ImagePrefetcher::take(const std::string& file, Result& out) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return current_ != file; });
    if (auto it = done_.find(file); it != done_.end()) {
        out = std::move(it->second);
        done_.erase(it);
        return true;
    }
    auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == file; });
    if (queued != queue_.end()) queue_.erase(queued);
    return false;
}

size_t ImagePrefetcher::bytesReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t bytes = 0;
    for (const auto& [file, result] : done_) bytes += result.image.rgba.size();
    return bytes;
}

void ImagePrefetcher::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && current_.empty(); });
}

void ImagePrefetcher::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
        changed_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    done_.clear();
    stopping_ = false;
}

void ImagePrefetcher::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        auto [file, path] = queue_.front();
        queue_.pop_front();
        current_ = file;
        lock.unlock();

        Result result;
        std::vector<unsigned char> bytes;
        if (readAssetFile(path, bytes, result.reason)) {
            result.decoded = decodePng(bytes, result.image, result.reason);
        }

        lock.lock();
        done_[file] = std::move(result);
        current_.clear();
        changed_.notify_all();
    }
}

}  // namespace eng
