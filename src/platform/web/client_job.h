#pragma once

// What the two download back-ends have in common: the desktop one
// (client.cpp, libcurl on a worker thread) and the browser one
// (client_fetch.cpp, the page's fetch()) differ only in how the bytes are
// fetched. A request, its callback and its result, how the result reaches
// its Download, and the callback loop of Client::pump() live here.

#include "platform/engine/texture.h"
#include "platform/web/client.h"
#include "platform/web/image.h"

#include <memory>
#include <string>
#include <vector>

namespace web {

// Errors both back-ends report in the same words.
inline constexpr char kSchemeError[] = "only http and https addresses are allowed";
inline constexpr char kCancelled[] = "cancelled: the download client was shut down";

// The limits as given, with each value out of range replaced by its default.
Limits sanitize(Limits limits);

// One request, from getText/getImage until pump() hands it over. A back-end
// derives its own transfer state from it. The result fields are written by
// whoever runs the transfer and reach the Download only in publish().
struct DownloadJob {
    DownloadJob(const std::string& url, bool image, DoneCallback onDone, ImageBounds bounds);
    virtual ~DownloadJob() = default;
    DownloadJob(const DownloadJob&) = delete;
    DownloadJob& operator=(const DownloadJob&) = delete;

    std::shared_ptr<Download> download;
    DoneCallback onDone;
    std::string requested; // the address as the caller gave it
    bool image = false;
    ImageBounds bounds;

    long status = 0;
    std::string error;
    std::string body;
    std::shared_ptr<engine::Texture> texture;

    // Once the transfer has ended, with status and body read: unless an
    // error is already set, a status other than 2xx fails as "HTTP <status>"
    // and an image body is decoded (the texture named after the address).
    void settle();

    // Hands the result over to the Download; its isDone() turns true here.
    void publish();

    // For a job the client stops: no status, no body, the cancelled error,
    // then published. Runs no callback.
    void cancel();
};

using DownloadJobs = std::vector<std::unique_ptr<DownloadJob>>;

// The frame-thread half of Client::pump(): publishes every job, then runs
// their callbacks in the same order. Every callback gets its turn even if an
// earlier one throws; the first exception is passed on afterwards, once the
// jobs are gone.
void deliver(DownloadJobs ready);

} // namespace web
