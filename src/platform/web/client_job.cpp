/*
 * Turns a finished transfer into what the caller receives. getText() and getImage() hand the
 * request to start(); the job made from it gathers status, error and body, settle() judges them,
 * and deliver() publishes the results and then runs the callbacks. The job owns its result fields
 * until publish() moves them out, so settling has to come first and publishing happens once.
 */
#include "platform/web/client_job.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace web {

Limits sanitize(Limits limits)
{
    const Limits defaults;
    if (limits.connectTimeoutMs <= 0)
        limits.connectTimeoutMs = defaults.connectTimeoutMs;
    if (limits.totalTimeoutMs <= 0)
        limits.totalTimeoutMs = defaults.totalTimeoutMs;
    if (limits.maxBodyBytes == 0)
        limits.maxBodyBytes = defaults.maxBodyBytes;
    // Zero is a valid redirect limit and is kept; -1 takes the default.
    if (limits.maxRedirects < 0)
        limits.maxRedirects = defaults.maxRedirects;
    return limits;
}

DownloadJob::DownloadJob(const std::string& url, bool image, DoneCallback onDone, ImageBounds bounds)
    : download(new Download(url, image)), onDone(std::move(onDone)), requested(url), image(image), bounds(bounds)
{
}

void DownloadJob::settle()
{
    if (!error.empty())
        return;
    if (status < 200 || status >= 300) {
        error = "HTTP " + std::to_string(status);
    } else if (image) {
        std::string why;
        texture = decodeImage(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), &why, bounds);
        if (texture)
            texture->name = requested;
        else
            error = why;
    }
}

void DownloadJob::publish()
{
    download->status_ = status;
    download->error_ = std::move(error);
    download->text_ = std::move(body);
    download->texture_ = std::move(texture);
    // Stored last with release order: a thread that sees it through an acquire load also sees the
    // four fields written above.
    download->done_.store(true, std::memory_order_release);
}

void DownloadJob::cancel()
{
    error = kCancelled;
    status = 0;
    body.clear();
    texture.reset();
    publish();
}

void deliver(DownloadJobs ready)
{
    // All jobs are published before the first callback runs, so a callback may look at another
    // download of the same batch and find it done.
    for (auto& job : ready)
        job->publish();
    std::exception_ptr first;
    for (auto& job : ready) {
        if (!job->onDone)
            continue;
        try {
            job->onDone(*job->download);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    ready.clear();
    if (first)
        std::rethrow_exception(first);
}

// The front door is the same for both back-ends; each has its own start().
std::shared_ptr<Download> Client::getText(const std::string& url, DoneCallback onDone)
{
    return start(url, false, std::move(onDone));
}

std::shared_ptr<Download> Client::getImage(const std::string& url, DoneCallback onDone, ImageBounds bounds)
{
    return start(url, true, std::move(onDone), bounds);
}

} // namespace web
