#pragma once

#include "platform/engine/pending.h"
#include "platform/engine/texture.h"
#include "platform/web/image.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace web {

struct DownloadJob;

// Bounds every download is held to. A time-out of zero or less, a cap of 0
// or a negative redirect count falls back to the default shown here
// (maxRedirects 0 means "follow none").
struct Limits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    std::size_t maxBodyBytes = 4u << 20;
    long maxRedirects = 3;
};

// One GET request. Results are written only on the frame thread, inside
// Client::pump(), so everything read here is stable once isDone() is true.
class Download : public engine::PendingOperation {
public:
    bool isDone() const override { return done_.load(std::memory_order_acquire); }

    // HTTP 2xx, the whole body arrived within the size cap and, for an image
    // download, the body decoded.
    bool ok() const { return isDone() && error_.empty() && status_ >= 200 && status_ < 300; }

    long status() const { return status_; }           // HTTP status, 0 when no reply came
    const std::string& error() const { return error_; } // empty on success, clear text otherwise
    const std::string& text() const { return text_; }   // the body as received
    std::shared_ptr<engine::Texture> texture() const { return texture_; } // image downloads only
    const std::string& url() const { return url_; }    // the address as requested
    bool isImage() const { return image_; }

private:
    friend struct DownloadJob; // the only writer of a download's result
    Download(std::string url, bool image) : url_(std::move(url)), image_(image) {}

    std::string url_;
    bool image_ = false;
    long status_ = 0;
    std::string error_;
    std::string text_;
    std::shared_ptr<engine::Texture> texture_;
    std::atomic<bool> done_{false};
};

using DoneCallback = std::function<void(const Download&)>;

// Runs downloads on a background worker and hands the results back on the
// frame thread. Only http:// and https:// addresses are fetched; redirects
// are held to the same two schemes.
class Client {
public:
    explicit Client(Limits limits = {});
    ~Client(); // stops every transfer still running and joins the worker; runs no callbacks
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    std::shared_ptr<Download> getText(const std::string& url, DoneCallback onDone = {});
    // The body is decoded into RGBA8 on the worker; a body that is no PNG
    // image, or one larger than `bounds` (read from its header, before any
    // decoding), fails with a clear error.
    std::shared_ptr<Download> getImage(const std::string& url, DoneCallback onDone = {}, ImageBounds bounds = {});

    // Call once per frame on the frame thread: publishes the downloads that
    // finished since the last call (isDone() turns true only here), then runs
    // their callbacks in the order they finished.
    void pump();

    // Downloads requested and not yet published by pump().
    std::size_t pendingCount() const;

    const Limits& limits() const;

private:
    struct Impl;
    // Each back-end's own: queues the request, or reports a refused one
    // through pump().
    std::shared_ptr<Download> start(const std::string& url, bool image, DoneCallback onDone, ImageBounds bounds = {});
    std::unique_ptr<Impl> impl_;
};

} // namespace web
