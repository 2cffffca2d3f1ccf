// The download client of the browser build: the page's fetch() does the
// transfers, under the same rules as the desktop client (http and https
// only, a time limit for the reply and for the whole transfer, a cap on the
// body, redirects followed only when allowed). Results are handed over in
// pump(), on the frame thread, like the desktop client's.
#include "platform/web/client.h"

#include "platform/web/client_job.h"
#include "platform/web/url.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <map>

// Starts one transfer; its end comes back through convoy_fetch_done. The
// body is read piece by piece and the transfer stopped as soon as it passes
// the cap. Errors read like the desktop client's.
EM_JS(void, convoy_fetch_start, (int id, const char* address, double replyMs, double totalMs, double cap, int follow), {
    const url = UTF8ToString(address);
    const jobs = Module["convoyFetches"] || (Module["convoyFetches"] = {});
    const control = typeof AbortController == "function" ? new AbortController() : null;
    let why = "";
    const stop = (reason) => { if (!why) why = reason; if (control) control.abort(); };
    const total = setTimeout(() => stop("timed out"), totalMs);
    const reply = setTimeout(() => stop("timed out"), replyMs);
    jobs[id] = stop;
    const finish = (status, bytes, error) => {
        clearTimeout(total);
        clearTimeout(reply);
        if (!(id in jobs)) return; // aborted by the client: nobody waits
        delete jobs[id];
        const length = bytes ? bytes.length : 0;
        const body = length ? _malloc(length) : 0;
        if (length) HEAPU8.set(bytes, body);
        const text = error ? error : "";
        const size = lengthBytesUTF8(text) + 1;
        const message = _malloc(size);
        stringToUTF8(text, message, size);
        _convoy_fetch_done(id, status, body, length, message);
    };
    const run = async () => {
        let response;
        try {
            response = await fetch(url, {
                method: "GET", redirect: follow ? "follow" : "error", credentials: "omit",
                signal: control ? control.signal : undefined
            });
        } catch (e) {
            finish(0, null, why || (follow ? "could not connect: " : "could not connect (or a redirect, which is not followed): ") + (e && e.message ? e.message : e));
            return;
        }
        clearTimeout(reply);
        if (response.url && !/^https?:/i.test(response.url)) { finish(0, null, "only http and https addresses are allowed"); return; }
        const chunks = [];
        let size = 0;
        try {
            if (response.body && response.body.getReader) {
                const reader = response.body.getReader();
                for (;;) {
                    const part = await reader.read();
                    if (part.done) break;
                    size += part.value.length;
                    if (size > cap) { stop("body larger than " + cap + " bytes"); try { reader.cancel(); } catch (e) {} break; }
                    chunks.push(part.value);
                }
            } else {
                const all = new Uint8Array(await response.arrayBuffer());
                size = all.length;
                if (size > cap) why = why || "body larger than " + cap + " bytes";
                else chunks.push(all);
            }
        } catch (e) {
            finish(response.status, null, why || "the connection closed before the whole body arrived");
            return;
        }
        if (why) { finish(response.status, null, why); return; }
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const c of chunks) { bytes.set(c, at); at += c.length; }
        finish(response.status, bytes, "");
    };
    run();
});

EM_JS(void, convoy_fetch_abort, (int id), {
    const jobs = Module["convoyFetches"];
    if (!jobs || !(id in jobs)) return;
    const stop = jobs[id];
    delete jobs[id];
    stop("cancelled");
});

namespace web {

struct Client::Impl {
    Limits limits;
    std::map<int, std::unique_ptr<DownloadJob>> running;
    DownloadJobs finished;
    std::size_t pending = 0;
};

namespace {

// What to do with each transfer's end, by transfer: a transfer that ends
// after its client is gone finds nobody.
using Ending = std::function<void(long status, std::string body, std::string error)>;
std::map<int, Ending>& endings() {
    static std::map<int, Ending> m;
    return m;
}
int nextId = 1;

} // namespace

} // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void convoy_fetch_done(int id, int status, std::uint8_t* body, int length,
                                                       char* error) {
    std::string bytes, why = error ? error : "";
    if (body && length > 0) bytes.assign(reinterpret_cast<const char*>(body), static_cast<std::size_t>(length));
    std::free(body);
    std::free(error);
    auto it = web::endings().find(id);
    if (it == web::endings().end()) return;
    web::Ending ending = std::move(it->second);
    web::endings().erase(it);
    ending(status, std::move(bytes), std::move(why));
}

namespace web {

Client::Client(Limits limits) : impl_(std::make_unique<Impl>()) { impl_->limits = sanitize(limits); }

Client::~Client() {
    // Whatever finished still gets its result, whatever runs is stopped and
    // marked cancelled; no callback runs.
    for (auto& job : impl_->finished) job->publish();
    for (auto& [id, job] : impl_->running) {
        endings().erase(id);
        convoy_fetch_abort(id);
        job->cancel();
    }
}

std::shared_ptr<Download> Client::start(const std::string& url, bool image, DoneCallback onDone, ImageBounds bounds) {
    auto job = std::make_unique<DownloadJob>(url, image, std::move(onDone), bounds);
    std::shared_ptr<Download> download = job->download;
    ++impl_->pending;
    if (!isWebAddress(url)) {
        // A refused address is still reported through pump(), like any result.
        job->error = kSchemeError;
        impl_->finished.push_back(std::move(job));
        return download;
    }
    const int id = nextId++;
    const std::string address = escapeAddress(url);
    impl_->running.emplace(id, std::move(job));
    Impl* impl = impl_.get();
    endings()[id] = [impl, id](long status, std::string body, std::string error) {
        auto it = impl->running.find(id);
        if (it == impl->running.end()) return;
        std::unique_ptr<DownloadJob> done = std::move(it->second);
        impl->running.erase(it);
        done->status = status;
        done->error = std::move(error);
        done->body = std::move(body);
        done->settle();
        impl->finished.push_back(std::move(done));
    };
    const Limits& l = impl_->limits;
    convoy_fetch_start(id, address.c_str(), static_cast<double>(l.connectTimeoutMs),
                       static_cast<double>(l.totalTimeoutMs), static_cast<double>(l.maxBodyBytes),
                       l.maxRedirects > 0 ? 1 : 0);
    return download;
}

void Client::pump() {
    DownloadJobs ready;
    ready.swap(impl_->finished);
    impl_->pending -= ready.size();
    deliver(std::move(ready));
}

std::size_t Client::pendingCount() const { return impl_->pending; }

const Limits& Client::limits() const { return impl_->limits; }

} // namespace web
