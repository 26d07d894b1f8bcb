// Textures by file name. Images are looked up in the asset search path; a missing or undecodable
// image is logged once with its name and the reason and replaced by a visible placeholder.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class ImagePrefetcher;
class Texture;

class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache();

    // The cached texture of `file`, loading it on first use; a placeholder (which reads back the
    // same file name) when the file is missing or broken. Never null.
    Texture* get(const std::string& file);
    // Drops textures that nothing but the cache holds (textures no running scene uses).
    void purgeUnused();
    // A screen replaced another (the scene manager calls it once the new one runs): the textures no
    // screen uses now are released with their GPU copies, except those known to be needed again:
    // a picture asked for again after a release stays from then on (a screen that comes back).
    // Released images of the prefetch list are decoded again ahead on the worker, so the screen
    // that needs one finds its pixels ready rather than decoding it in the frame that builds it.
    void screenReplaced();
    void clear();
    size_t size() const { return textures_.size(); }

    // How many frame pixels one picture pixel of the single set covers (the fit's scale, set by the
    // scene manager). Above kDoubleSetAbove, images load from the double set ("2x/NAME", drawn at
    // half scale) where it has them; textures already cached keep their set until let go.
    void setDrawnScale(float pixelsPerUnit) { drawnScale_ = pixelsPerUnit; }
    static constexpr float kDoubleSetAbove = 1.25f;
    // The file an image name loads from at the drawn scale, and that file's density.
    std::string sourceOf(const std::string& file, int& density) const;

    // Background loading: images named in the asset file `listFile` (one file name a line, "#"
    // comments) are read and decoded on a worker thread, so that a screen built later does not
    // decode them in the frame that builds it. Textures are still made here, on the main thread,
    // when first asked for, with the same log lines for missing or broken files. Off by default
    // (tests decode on demand); the program's runner turns it on.
    void setBackgroundLoading(bool on) { backgroundLoading_ = on; }
    bool backgroundLoading() const { return backgroundLoading_; }
    // What the worker may hold decoded ahead: a few full-screen backgrounds' worth (one is 3.75 MiB in
    // the single set), so that the next screens' pictures can be ready without holding every later
    // screen's. A picture of the double set is four times the bytes; twice the budget there keeps
    // two of its backgrounds ahead rather than four times the memory.
    static constexpr size_t kPrefetchBudget = size_t{16} << 20;
    static constexpr size_t kPrefetchBudgetDoubleSet = 2 * kPrefetchBudget;
    // Queues the listed images that are not cached yet; false when the list cannot be read.
    bool prefetchList(const std::string& listFile);
    // Waits until the worker has decoded everything queued (tests, benchmarks).
    void waitForBackgroundLoading();
    // Bytes of pixels decoded ahead that no texture has taken yet.
    size_t prefetchedBytes() const;

private:
    TextureCache();

    std::map<std::string, RefPtr<Texture>> textures_;
    std::unique_ptr<ImagePrefetcher> prefetcher_;
    std::set<std::string> listed_;    // the images of the prefetch list, decoded ahead once released
    std::set<std::string> released_;  // released once
    std::set<std::string> returned_;  // asked for again after a release: kept
    bool backgroundLoading_ = false;
    float drawnScale_ = 1.0f;
};

}  // namespace eng
