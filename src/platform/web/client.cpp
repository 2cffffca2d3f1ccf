#include "platform/web/client.h"

#include "platform/web/client_job.h"
#include "platform/web/url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace web {
namespace {

// curl_global_init and curl_global_cleanup count their calls themselves; the
// lock keeps them safe on libcurl builds whose global set-up is not.
std::mutex& globalMutex()
{
    static std::mutex m;
    return m;
}

std::string trimmed(const char* text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

// A request with what libcurl needs to run it.
struct CurlJob : DownloadJob {
    using DownloadJob::DownloadJob;

    std::string address; // the address sent to libcurl
    std::size_t cap = 0;

    // Worker side while the transfer runs.
    CURL* easy = nullptr;
    bool overCap = false;
    char errbuf[CURL_ERROR_SIZE] = {};
};

using CurlJobs = std::vector<std::unique_ptr<CurlJob>>;

} // namespace

struct Client::Impl {
    Limits limits;
    CURLM* multi = nullptr;
    bool globalInit = false;
    std::string unavailable; // set when no transfer can run at all
    std::thread worker;

    mutable std::mutex mutex;
    bool stopping = false;
    std::size_t pending = 0;
    CurlJobs incoming;     // requested, not yet picked up by the worker
    DownloadJobs finished; // finished, not yet published by pump()
    CurlJobs abandoned;    // still running when the client stopped

    void run();
    bool begin(CurlJob& job);
    void complete(CurlJob& job, CURLcode code);
    std::string describe(const CurlJob& job, CURLcode code) const;
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user);
};

std::size_t Client::Impl::onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* job = static_cast<CurlJob*>(user);
    const std::size_t length = size * count;
    // Stop receiving as soon as the cap would be passed: a short return makes
    // libcurl abort the transfer.
    if (length > job->cap - job->body.size()) {
        job->overCap = true;
        return 0;
    }
    job->body.append(data, length);
    return length;
}

bool Client::Impl::begin(CurlJob& job)
{
    CURL* easy = curl_easy_init();
    if (!easy) {
        job.error = "could not start the download";
        return false;
    }
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, job.address.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    set(CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.cap));
    set(CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
    set(CURLOPT_MAXREDIRS, limits.maxRedirects);
    set(CURLOPT_USERAGENT, "Convoy");
    set(CURLOPT_ERRORBUFFER, job.errbuf);
    set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&job));
    if (rc != CURLE_OK) {
        // Never run a transfer without its safety settings (an old libcurl
        // that lacks one of them ends up here).
        job.error = std::string("could not set up the download: ") + curl_easy_strerror(rc);
        curl_easy_cleanup(easy);
        return false;
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        job.error = "could not start the download";
        curl_easy_cleanup(easy);
        return false;
    }
    job.easy = easy;
    return true;
}

std::string Client::Impl::describe(const CurlJob& job, CURLcode code) const
{
    if (job.overCap || code == CURLE_FILESIZE_EXCEEDED)
        return "body larger than " + std::to_string(job.cap) + " bytes";
    const std::string detail = trimmed(job.errbuf);
    const std::string withDetail = detail.empty() ? std::string() : ": " + detail;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return "timed out";
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(job.easy, CURLINFO_OS_ERRNO, &osError);
        if (osError == ECONNREFUSED)
            return "connection refused";
        return "could not connect" + withDetail;
    }
    case CURLE_COULDNT_RESOLVE_HOST:
        return "could not find the server" + withDetail;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "could not find the proxy" + withDetail;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // The address was checked before the transfer began, so this is a
        // redirect to another scheme, or, with no HTTP status read at all,
        // a reply that is no HTTP (libcurl refuses it as HTTP/0.9).
        if (job.status == 0)
            return "bad reply: the server did not answer in HTTP" + withDetail;
        return kSchemeError;
    case CURLE_WEIRD_SERVER_REPLY:
        return "bad reply from the server" + withDetail;
    case CURLE_TOO_MANY_REDIRECTS:
        return "too many redirects (more than " + std::to_string(limits.maxRedirects) + ")";
    case CURLE_URL_MALFORMAT:
        return "malformed address";
    case CURLE_PARTIAL_FILE:
        return "the connection closed before the whole body arrived";
    case CURLE_GOT_NOTHING:
        return "the server closed the connection without a reply";
    case CURLE_PEER_FAILED_VERIFICATION:
        return "the server's certificate could not be verified" + withDetail;
    case CURLE_SSL_CONNECT_ERROR:
        return "secure connection failed" + withDetail;
    default:
        return detail.empty() ? std::string(curl_easy_strerror(code)) : detail;
    }
}

void Client::Impl::complete(CurlJob& job, CURLcode code)
{
    long status = 0;
    curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &status);
    job.status = status;
    if (code != CURLE_OK)
        job.error = describe(job, code);
    job.settle();
    curl_multi_remove_handle(multi, job.easy);
    curl_easy_cleanup(job.easy);
    job.easy = nullptr;
}

void Client::Impl::run()
{
    CurlJobs active;
    DownloadJobs done;
    for (;;) {
        CurlJobs fresh;
        {
            std::lock_guard lock(mutex);
            if (stopping)
                break;
            fresh.swap(incoming);
        }
        for (auto& job : fresh) {
            if (begin(*job))
                active.push_back(std::move(job));
            else
                done.push_back(std::move(job));
        }

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            auto it = std::find_if(active.begin(), active.end(), [easy](const auto& j) { return j->easy == easy; });
            if (it == active.end()) {
                curl_multi_remove_handle(multi, easy);
                curl_easy_cleanup(easy);
                continue;
            }
            complete(**it, code);
            done.push_back(std::move(*it));
            active.erase(it);
        }
        if (!done.empty()) {
            std::lock_guard lock(mutex);
            for (auto& job : done)
                finished.push_back(std::move(job));
            done.clear();
        }

        // Sleeps until a socket is ready, a transfer timer is due, or
        // getText/getImage/~Client wake it.
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    for (auto& job : active) {
        curl_multi_remove_handle(multi, job->easy);
        curl_easy_cleanup(job->easy);
        job->easy = nullptr;
    }
    std::lock_guard lock(mutex);
    for (auto& job : active)
        abandoned.push_back(std::move(job));
}

Client::Client(Limits limits) : impl_(std::make_unique<Impl>())
{
    impl_->limits = sanitize(limits);
    {
        std::lock_guard lock(globalMutex());
        impl_->globalInit = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    }
    if (!impl_->globalInit) {
        impl_->unavailable = "downloads are unavailable: the network library did not start";
        return;
    }
    impl_->multi = curl_multi_init();
    if (!impl_->multi) {
        impl_->unavailable = "downloads are unavailable: the network library did not start";
        return;
    }
    try {
        Impl* impl = impl_.get();
        impl_->worker = std::thread([impl] { impl->run(); });
    } catch (const std::exception&) {
        impl_->unavailable = "downloads are unavailable: no worker thread";
    }
}

Client::~Client()
{
    if (impl_->worker.joinable()) {
        {
            std::lock_guard lock(impl_->mutex);
            impl_->stopping = true;
        }
        curl_multi_wakeup(impl_->multi);
        impl_->worker.join();
    }
    // Whatever finished still gets its result; whatever did not is marked
    // cancelled, so nothing waiting on a download waits forever. No callback
    // runs: the objects it would reach may already be gone.
    for (auto& job : impl_->finished)
        job->publish();
    for (auto* list : {&impl_->incoming, &impl_->abandoned}) {
        for (auto& job : *list)
            job->cancel();
    }
    if (impl_->multi)
        curl_multi_cleanup(impl_->multi);
    if (impl_->globalInit) {
        std::lock_guard lock(globalMutex());
        curl_global_cleanup();
    }
}

std::shared_ptr<Download> Client::start(const std::string& url, bool image, DoneCallback onDone, ImageBounds bounds)
{
    auto job = std::make_unique<CurlJob>(url, image, std::move(onDone), bounds);
    std::shared_ptr<Download> download = job->download;
    job->cap = impl_->limits.maxBodyBytes;
    if (!isWebAddress(url))
        job->error = kSchemeError;
    else if (!impl_->unavailable.empty())
        job->error = impl_->unavailable;
    else
        job->address = escapeAddress(url);

    const bool queued = job->error.empty();
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->pending;
        // A refused address is still reported through pump(), like any result.
        if (queued)
            impl_->incoming.push_back(std::move(job));
        else
            impl_->finished.push_back(std::move(job));
    }
    if (queued)
        curl_multi_wakeup(impl_->multi);
    return download;
}

void Client::pump()
{
    DownloadJobs ready;
    {
        std::lock_guard lock(impl_->mutex);
        ready.swap(impl_->finished);
        impl_->pending -= ready.size();
    }
    deliver(std::move(ready));
}

std::size_t Client::pendingCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->pending;
}

const Limits& Client::limits() const
{
    return impl_->limits;
}

} // namespace web
