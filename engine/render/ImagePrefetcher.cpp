#include "engine/render/ImagePrefetcher.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "engine/base/Assets.h"
#include "engine/render/BackgroundDecoding.h"

namespace eng {

namespace {

// The pixel bytes a PNG file will decode to, from its header (RGBA, as decodePng gives); 0 when the
// header is not one (the decoder then fails and reports it without pixels).
size_t decodedBytesOf(const std::vector<unsigned char>& png) {
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin())) return 0;
    auto word = [&](size_t at) {
        return (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | size_t{png[at + 3]};
    };
    return word(16) * word(20) * 4;
}

}  // namespace

ImagePrefetcher::~ImagePrefetcher() { stop(); }

void ImagePrefetcher::setBudget(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    budget_ = bytes;
    changed_.notify_all();
}

size_t ImagePrefetcher::budget() {
    std::lock_guard<std::mutex> lock(mutex_);
    return budget_;
}

void ImagePrefetcher::setHeldElsewhere(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    toldElsewhere_ = true;
    if (bytes == elsewhere_) return;
    elsewhere_ = bytes;
    giveBackOverBudget();
    changed_.notify_all();
}

void ImagePrefetcher::giveBackOverBudget() {
    // The pictures furthest ahead give their pixels back and wait in the queue again, first in it
    // and in their order, to be decoded once there is room (before the one the worker waits room
    // for, which comes after them).
    // (The worker may not have woken yet from an earlier call that put its picture back.)
    if (held_ + decoding_ + elsewhere_ > budget_ && !decodedOrder_.empty() && waitingForRoom_ && !current_.empty()) {
        queue_.emplace_front(current_, currentPath_);
        current_.clear();
    }
    while (held_ + decoding_ + elsewhere_ > budget_ && !decodedOrder_.empty()) {
        auto [file, path] = decodedOrder_.back();
        decodedOrder_.pop_back();
        auto it = done_.find(file);
        if (it == done_.end()) continue;  // never: each entry is one of done_'s
        held_ -= it->second.image.rgba.size();
        done_.erase(it);
        queue_.emplace_front(std::move(file), std::move(path));
    }
}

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
    changed_.wait(lock, [&] { return current_ != file || waitingForRoom_; });
    if (current_ == file) {
        // Read but held back by the budget: the caller decodes it now rather than wait for room.
        current_.clear();
        changed_.notify_all();
        return false;
    }
    if (auto it = done_.find(file); it != done_.end()) {
        out = std::move(it->second);
        held_ -= out.image.rgba.size();
        // The caller holds them now, until it tells the pixels held elsewhere again.
        if (toldElsewhere_) elsewhere_ += out.image.rgba.size();
        done_.erase(it);
        const auto decoded =
            std::find_if(decodedOrder_.begin(), decodedOrder_.end(), [&](const auto& d) { return d.first == file; });
        if (decoded != decodedOrder_.end()) decodedOrder_.erase(decoded);
        changed_.notify_all();  // room for the next picture
        return true;
    }
    auto queued = std::find_if(queue_.begin(), queue_.end(), [&](const auto& q) { return q.first == file; });
    if (queued != queue_.end()) queue_.erase(queued);
    return false;
}

size_t ImagePrefetcher::bytesReady() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
}

void ImagePrefetcher::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Room made by a take counts as work until the worker has used it.
    changed_.wait(lock, [&] {
        return (queue_.empty() && current_.empty()) || (waitingForRoom_ && held_ + elsewhere_ + waitingNeed_ > budget_);
    });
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
    decodedOrder_.clear();
    held_ = 0;
    decoding_ = 0;
    elsewhere_ = 0;
    toldElsewhere_ = false;
    current_.clear();
    waitingForRoom_ = false;
    stopping_ = false;
}

void ImagePrefetcher::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        const std::string file = queue_.front().first;  // named, not bound: the waits below capture it
        const std::string path = queue_.front().second;
        queue_.pop_front();
        current_ = file;
        currentPath_ = path;
        lock.unlock();

        Result result;
        std::vector<unsigned char> bytes;
        const bool read = readAssetFile(path, bytes, result.reason);
        const size_t need = read ? decodedBytesOf(bytes) : 0;

        lock.lock();
        if (need > budget_) {
            // Would never fit: left to be decoded when asked for.
            current_.clear();
            changed_.notify_all();
            continue;
        }
        // The list's order is kept: later files wait behind this one until it fits.
        if (held_ + elsewhere_ + need > budget_) {
            waitingForRoom_ = true;
            waitingNeed_ = need;
            changed_.notify_all();
            changed_.wait(lock, [&] { return stopping_ || current_ != file || held_ + elsewhere_ + need <= budget_; });
            waitingForRoom_ = false;
        }
        if (stopping_) return;
        if (current_ != file) continue;  // taken meanwhile, decoded by the one who asked
        decoding_ = need;
        lock.unlock();

        if (read) result.decoded = decodePng(bytes, result.image, result.reason);
        bytes = {};

        lock.lock();
        held_ += result.image.rgba.size();
        decoding_ = 0;
        if (result.decoded) decodedOrder_.emplace_back(file, path);
        done_[file] = std::move(result);
        current_.clear();
        giveBackOverBudget();  // the pixels held elsewhere grew while it was decoded
        changed_.notify_all();
    }
}

}  // namespace eng
