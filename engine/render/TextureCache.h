// Textures by file name. Images are looked up in the asset search path; a missing or undecodable
// image is logged once with its name and the reason and replaced by a visible placeholder.
#pragma once

#include <functional>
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
    // a picture asked for again by the screen after the one that let it go (the loading screen's,
    // which comes back between every two) stays through one screen that does not use it, and goes
    // when a second in a row does not either. Released images of the prefetch list are decoded again ahead on the
    // worker, so the screen that needs one finds its pixels ready rather than decoding it in the
    // frame that builds it.
    void screenReplaced();
    // A frame was drawn (the frame runner calls it). The first after a screen change uploads the
    // pictures that still wait with their pixels (a screen's pictures not shown yet, a bite stage
    // or a topping): what was drawn is on the GPU by then, and the rest would keep the worker's
    // budget full for as long as the screen runs.
    void frameDrawn();
    static constexpr int kScreensAKeptPictureWaits = 1;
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
    // What the worker may hold decoded ahead, together with the pixels of cached textures not yet
    // uploaded: two full-screen backgrounds' worth (one is 3.75 MiB in the single set), so that the
    // next screen's pictures can be ready without holding every later screen's. While a screen's
    // new pictures wait for their first frame the worker holds back, and gives back what it decoded
    // furthest ahead. A picture of the double set is four times the bytes; twice the budget there
    // keeps one of its backgrounds ahead rather than four times the memory. The list is in the
    // order the game first shows its pictures, so that what fits is what the next screens need.
    static constexpr size_t kPrefetchBudget = size_t{8} << 20;
    static constexpr size_t kPrefetchBudgetDoubleSet = 2 * kPrefetchBudget;
    // Another budget for the lists queued from now on (tests); 0 for the ones above.
    void setPrefetchBudget(size_t bytes) { budget_ = bytes; }
    // Queues the listed images that are not cached yet; false when the list cannot be read.
    bool prefetchList(const std::string& listFile);
    // Waits until the worker has decoded everything queued (tests, benchmarks).
    void waitForBackgroundLoading();
    // Bytes of pixels decoded ahead that no texture has taken yet.
    size_t prefetchedBytes() const;

    // Told the name of every image the cache loads (its first use, and again after a release): the
    // tests that keep the prefetch list in the game's order of first use.
    using LoadObserver = std::function<void(const std::string& file)>;
    void setLoadObserver(LoadObserver observer) { loadObserver_ = std::move(observer); }

private:
    TextureCache();
    // Tells the worker the pixels of cached textures still waiting for the GPU: they share its budget.
    void countPixelsAwaitingUpload();

    std::map<std::string, RefPtr<Texture>> textures_;
    std::unique_ptr<ImagePrefetcher> prefetcher_;
    std::set<std::string> listed_;                // the images of the prefetch list, decoded ahead once released
    std::map<std::string, unsigned> releasedAt_;  // the screen change that released it last
    std::map<std::string, int> returned_;         // came back at the next screen: screens since last used
    unsigned screenChanges_ = 0;
    bool uploadAfterNextFrame_ = false;
    size_t budget_ = 0;
    LoadObserver loadObserver_;
    bool backgroundLoading_ = false;
    float drawnScale_ = 1.0f;
};

}  // namespace eng
