/*
 * Runs the web client against an HTTP server on loopback and checks what callers see of a download
 * from request to result. A request returns a shared Download at once while the transfer goes on
 * in a worker; the result and the callback appear only when the test's own thread calls pump(), so
 * most tests pump in a loop until the download is done. Routes are set up before the request that
 * needs them. Besides plain text and images, the tests cover refused addresses, broken replies,
 * limits, throwing callbacks and destroying a client with work still open.
 */
#include "platform/web/client.h"
#include "platform/web/image.h"
#include "unit/web/local_server.h"
#include "unit/web/test_images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using webtest::Reply;

// Pumps like a frame loop until the download is published. The bound only
// keeps a broken client from hanging the suite.
bool pumpUntilDone(web::Client& client, const web::Download& download)
{
    // steady_clock does not jump when the system time is changed. The short sleep between pumps
    // leaves the processor to the worker, and the final isDone() makes running out of time return
    // false.
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!download.isDone() && std::chrono::steady_clock::now() < giveUp) {
        client.pump();
        std::this_thread::sleep_for(1ms);
    }
    return download.isDone();
}

bool startsWith(const std::string& s, const std::string& prefix)
{
    // With a start position of 0, rfind can match only at index 0, so this is a prefix test that
    // does not search the rest of the string.
    return s.rfind(prefix, 0) == 0;
}

class WebClient : public ::testing::Test {
protected:
    // The test server is on loopback; a proxy set in the environment must
    // not get in between.
    void SetUp() override
    {
        ::setenv("no_proxy", "127.0.0.1", 1);
        ::setenv("NO_PROXY", "127.0.0.1", 1);
    }

    // gtest builds a new fixture object for each test, so routes and recorded paths never carry
    // over. As a member it also outlives any client created in a test body.
    webtest::LocalServer server;
};

TEST_F(WebClient, TextArrivesOnlyThroughPumpOnTheFrameThread)
{
    server.route("/Android/Settings/crossPromo.txt", {200, "a.b.c\r\n\r\nd.e.f\r\n"});
    web::Client client;
    int calls = 0;
    std::thread::id callbackThread;
    // The callback already sees the finished state: isDone() and ok() must be true inside it, not
    // just after pump() returns. Its captures need no lock, because it is expected to run on this
    // very thread, which is checked below.
    auto download = client.getText(server.url("/Android/Settings/crossPromo.txt"), [&](const web::Download& d) {
        ++calls;
        callbackThread = std::this_thread::get_id();
        EXPECT_TRUE(d.isDone());
        EXPECT_TRUE(d.ok());
    });

    // The transfer finishes on the worker long before this, but nothing is
    // visible until the frame thread pumps.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(download->isDone());
    EXPECT_FALSE(download->ok());
    EXPECT_EQ(calls, 0);
    // A transfer that has finished but has not been published still counts as pending.
    EXPECT_EQ(client.pendingCount(), 1u);

    ASSERT_TRUE(pumpUntilDone(client, *download));
    EXPECT_TRUE(download->ok()) << download->error();
    EXPECT_EQ(download->status(), 200);
    EXPECT_EQ(download->error(), "");
    EXPECT_EQ(download->text(), "a.b.c\r\n\r\nd.e.f\r\n");
    EXPECT_EQ(download->url(), server.url("/Android/Settings/crossPromo.txt"));
    EXPECT_EQ(download->texture(), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(client.pendingCount(), 0u);

    // A further pump must not deliver the same download again.
    client.pump();
    EXPECT_EQ(calls, 1);
}

TEST_F(WebClient, ImageIsDecodedIntoATexture)
{
    const auto pixels = webtest::patternPixels(4, 3);
    server.route("/Android/icons/com.example.game.png", {200, webtest::encodePng(4, 3, pixels)});
    // The redirect gives only a path, so the client has to resolve it against the address it asked
    // for.
    server.route("/moved.png", {302, "", {"Location: /Android/icons/com.example.game.png"}});
    web::Client client;

    for (const char* path : {"/Android/icons/com.example.game.png", "/moved.png"}) {
        auto download = client.getImage(server.url(path));
        ASSERT_TRUE(pumpUntilDone(client, *download));
        ASSERT_TRUE(download->ok()) << path << ": " << download->error();
        auto texture = download->texture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->width, 4);
        EXPECT_EQ(texture->height, 3);
        EXPECT_EQ(texture->rgba, pixels);
        // The texture is named after the address the caller requested, even when a redirect led
        // elsewhere: for /moved.png the name keeps /moved.png.
        EXPECT_EQ(texture->name, server.url(path));

        const auto sprite = web::makeSprite(texture);
        EXPECT_EQ(sprite.rect.width, 4.0f);
        EXPECT_EQ(sprite.rect.height, 3.0f);
    }
}

TEST_F(WebClient, ImageLargerThanTheCallerTakesIsRefusedWithItsLimit)
{
    server.route("/big.png", {200, webtest::encodePng(40, 30, webtest::patternPixels(40, 30))});
    web::Client client;
    // The bounds belong to a single request. The same 40x30 file is refused here, since 40 is over
    // 32 even though 30 fits, and accepted by the next call on the same client.
    auto refused = client.getImage(server.url("/big.png"), {}, web::ImageBounds::square(32));
    auto taken = client.getImage(server.url("/big.png"));
    ASSERT_TRUE(pumpUntilDone(client, *refused));
    ASSERT_TRUE(pumpUntilDone(client, *taken));
    EXPECT_EQ(refused->error(), "image too large: 40x30 pixels, at most 32 pixels on a side");
    EXPECT_EQ(refused->texture(), nullptr);
    EXPECT_TRUE(taken->ok()) << taken->error();
}

TEST_F(WebClient, AddressWithASpaceIsSentEscaped)
{
    server.route("/icons/com.pkg%20.png", {200, "found"});
    web::Client client;
    auto download = client.getText(server.url("/icons/com.pkg .png"));
    ASSERT_TRUE(pumpUntilDone(client, *download));
    EXPECT_TRUE(download->ok()) << download->error();
    // The download keeps the address as the caller wrote it; only the request on the wire is
    // escaped. The exact list of requested paths also shows that no unescaped attempt was made
    // first.
    EXPECT_EQ(download->url(), server.url("/icons/com.pkg .png"));
    EXPECT_EQ(server.requestedPaths(), std::vector<std::string>{"/icons/com.pkg%20.png"});
}

TEST_F(WebClient, FailuresGiveAClearErrorAndNoResult)
{
    // 204800 bytes, over three times the 65536-byte cap set below.
    const std::string big(200 * 1024, 'x');
    server.route("/slow", {200, "late", {}, Reply::Length::Declared, 20000});
    server.route("/big", {200, big});
    // Without a declared length the client cannot refuse up front and has to notice the cap while
    // the body streams in.
    server.route("/big-stream", {200, big, {}, Reply::Length::None});
    server.route("/cut", {200, "partial", {}, Reply::Length::Short});
    server.route("/page.html", {200, "<html>hello</html>"});
    server.route("/to-file", {302, "", {"Location: file:///etc/passwd"}});
    server.route("/loop", {302, "", {"Location: /loop"}});
    const std::string closedPort = std::to_string(webtest::closedPort());
    // Nothing listens on this port, so connecting fails at once instead of timing out.
    const std::string refused = "http://127.0.0.1:" + closedPort + "/";
    server.route("/garbage", {200, "\x16\x03\x01 not a web server\r\n", {}, Reply::Length::Raw});
    server.route("/bad-status", {200, "HTTP/1.1 abc\r\n\r\n", {}, Reply::Length::Raw});
    // The redirect points at the closed port, so following it would end in a connection error and
    // not in the expected message about the address.
    server.route("/to-ftp", {302, "", {"Location: ftp://127.0.0.1:" + closedPort + "/list.txt"}});

    web::Limits limits;
    limits.maxBodyBytes = 64 * 1024;
    web::Client client(limits);
    // Only the slow case gets a short time-out, so a loaded machine cannot
    // turn the other cases into time-outs.
    web::Limits impatient = limits;
    impatient.totalTimeoutMs = 1000;
    web::Client impatientClient(impatient);

    struct Case {
        const char* name;
        std::string url;
        bool image;
        const char* error; // exact, or the start of it when it ends in "..."
        // 0 where no valid status line arrived or no request was sent. Failures after the status
        // line keep it: a body over the cap still reports 200, a refused redirect 302.
        long status;
    };
    // Kept apart from the table so that clientFor can recognise it by its address.
    const Case slowCase = {"server too slow", server.url("/slow"), false, "timed out", 0};
    const Case cases[] = {
        {"missing file", server.url("/missing"), false, "HTTP 404", 404},
        {"missing icon", server.url("/missing.png"), true, "HTTP 404", 404},
        slowCase,
        {"declared body over the cap", server.url("/big"), false, "body larger than 65536 bytes", 200},
        {"streamed body over the cap", server.url("/big-stream"), false, "body larger than 65536 bytes", 200},
        {"body cut short", server.url("/cut"), false, "the connection closed before the whole body arrived", 200},
        {"icon that is a web page", server.url("/page.html"), true, "not an image...", 200},
        {"closed port", refused, false, "connection refused", 0},
        {"local file", "file:///etc/passwd", false, "only http and https addresses are allowed", 0},
        {"local file as image", "file:///etc/passwd", true, "only http and https addresses are allowed", 0},
        {"ftp", "ftp://127.0.0.1/", false, "only http and https addresses are allowed", 0},
        {"no scheme", "127.0.0.1/list.txt", false, "only http and https addresses are allowed", 0},
        {"redirect to a local file", server.url("/to-file"), false, "only http and https addresses are allowed", 302},
        {"redirect to ftp", server.url("/to-ftp"), false, "only http and https addresses are allowed", 302},
        {"redirect loop", server.url("/loop"), false, "too many redirects (more than 3)", 302},
        {"reply that is no HTTP", server.url("/garbage"), false, "bad reply...", 0},
        {"icon whose reply is no HTTP", server.url("/garbage"), true, "bad reply...", 0},
        {"status line that is no status", server.url("/bad-status"), false, "bad reply...", 0},
    };

    // All at once, as a menu might request them; each result must stay with
    // its own download.
    std::vector<std::shared_ptr<web::Download>> downloads;
    auto clientFor = [&](const Case& c) -> web::Client& {
        return c.url == slowCase.url ? impatientClient : client;
    };
    // All requests start before the first pump. Downloads are stored in table order, so index i
    // below links each one to its case.
    for (const auto& c : cases)
        downloads.push_back(c.image ? clientFor(c).getImage(c.url) : clientFor(c).getText(c.url));
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        const Case& c = cases[i];
        const auto& d = *downloads[i];
        // Pumping for one download may publish others of the same client; for those the loop ends
        // at once.
        ASSERT_TRUE(pumpUntilDone(clientFor(c), d)) << c.name;
        EXPECT_FALSE(d.ok()) << c.name;
        EXPECT_EQ(d.url(), c.url) << c.name;
        const std::string expected = c.error;
        // "bad reply..." compares only the 9 characters of "bad reply". The size check keeps a
        // bare "..." from becoming an empty prefix that matches any error.
        if (expected.size() > 3 && expected.ends_with("..."))
            EXPECT_TRUE(startsWith(d.error(), expected.substr(0, expected.size() - 3))) << c.name << ": " << d.error();
        else
            EXPECT_EQ(d.error(), expected) << c.name;
        EXPECT_EQ(d.status(), c.status) << c.name;
        EXPECT_EQ(d.texture(), nullptr) << c.name;
        // A failed download may keep part of its body, but never more than the cap.
        EXPECT_LE(d.text().size(), limits.maxBodyBytes) << c.name;
    }
    // These indexes follow the cases table: 0 is the missing file, 8 the local file. A case
    // inserted above either one shifts them.
    EXPECT_EQ(downloads[0]->text(), "not found"); // an error page's body is still there to read
    EXPECT_EQ(downloads[8]->text(), "");          // nothing of the local file was read
}

TEST_F(WebClient, ShuttingDownCancelsWhatIsStillRunning)
{
    server.route("/slow", {200, "late", {}, Reply::Length::Declared, 20000});
    server.route("/quick", {200, "here"});
    bool callbackRan = false;
    // Declared outside the block so the downloads can be examined after the client is gone.
    std::shared_ptr<web::Download> slow, quick, refused;
    {
        web::Client client;
        quick = client.getText(server.url("/quick"));
        ASSERT_TRUE(pumpUntilDone(client, *quick));
        slow = client.getText(server.url("/slow"), [&](const web::Download&) { callbackRan = true; });
        // Refused for its scheme, but not pumped afterwards, so it is still unpublished when the
        // client is destroyed. It must then keep its own error and not be relabelled as cancelled.
        refused = client.getText("file:///etc/passwd", [&](const web::Download&) { callbackRan = true; });
        std::this_thread::sleep_for(100ms); // let the slow request reach the server
    } // the destructor must not wait out the server's delay or the time-out

    ASSERT_TRUE(slow->isDone());
    EXPECT_FALSE(slow->ok());
    EXPECT_TRUE(startsWith(slow->error(), "cancelled")) << slow->error();
    ASSERT_TRUE(refused->isDone());
    EXPECT_EQ(refused->error(), "only http and https addresses are allowed");
    // The destructor finishes the downloads but runs no callbacks, so captured objects are not
    // touched during shutdown.
    EXPECT_FALSE(callbackRan);
    // A result published earlier outlives the client, since the caller shares ownership of the
    // download.
    EXPECT_EQ(quick->text(), "here");
}

// A throwing callback must not rob the ones after it of their turn, and the
// frame loop still hears of the first failure.
TEST_F(WebClient, EveryCallbackRunsInOrderAndTheFirstExceptionIsPassedOn)
{
    web::Client client;
    std::vector<int> order;
    std::vector<std::shared_ptr<web::Download>> downloads;
    // The ftp scheme is refused without any transfer, so all three are ready together and a single
    // pump can deliver them.
    for (int i = 0; i < 3; ++i) {
        auto onDone = [&order, i](const web::Download& d) {
            EXPECT_TRUE(d.isDone());
            order.push_back(i);
            // Callbacks 0 and 1 both throw and 2 does not. That shows both that the first
            // exception wins over the second and that a callback after two failures still gets its
            // turn.
            if (i < 2)
                throw std::runtime_error("callback " + std::to_string(i));
        };
        downloads.push_back(client.getText("ftp://example.invalid/" + std::to_string(i), onDone));
    }
    try {
        client.pump();
        // Reached only when pump() does not throw.
        ADD_FAILURE() << "the callbacks' exception was swallowed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "callback 0");
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(client.pendingCount(), 0u);
    for (const auto& d : downloads)
        EXPECT_EQ(d->error(), "only http and https addresses are allowed");
    client.pump(); // nothing is delivered twice
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(WebClient, LimitsOutOfRangeFallBackToSafeValues)
{
    web::Limits bad;
    bad.connectTimeoutMs = 0;
    bad.totalTimeoutMs = -5;
    bad.maxBodyBytes = 0;
    bad.maxRedirects = -1;
    web::Client client(bad);
    // Each bad field must fall back to the value of a default-constructed Limits, so the test
    // holds no numbers that would have to follow a change of defaults.
    const web::Limits defaults;
    EXPECT_EQ(client.limits().connectTimeoutMs, defaults.connectTimeoutMs);
    EXPECT_EQ(client.limits().totalTimeoutMs, defaults.totalTimeoutMs);
    EXPECT_EQ(client.limits().maxBodyBytes, defaults.maxBodyBytes);
    EXPECT_EQ(client.limits().maxRedirects, defaults.maxRedirects);

    // A real request shows that the replaced limits are the ones in use: with a body cap of 0
    // taken literally, even these two bytes would be too many.
    server.route("/text", {200, "ok"});
    auto download = client.getText(server.url("/text"));
    ASSERT_TRUE(pumpUntilDone(client, *download));
    EXPECT_TRUE(download->ok()) << download->error();
}

} // namespace
