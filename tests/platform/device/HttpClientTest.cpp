/*
 * Runs HttpClient over real loopback sockets and checks what its callbacks receive. Requests
 * queued with get() are answered only while poll() runs, so tests drive the client through
 * runUntilIdle() and then inspect the Outcome that into() filled. Fixture tests talk to a
 * cpp-httplib server with fixed routes, RawServer sends bytes that a proper HTTP server would not,
 * and the remaining tests need no server at all.
 */
#include "platform/device/HttpClient.h"

#include "tests/platform/device/LoopbackServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace gs {
namespace {

using namespace std::chrono_literals;

// Polls as the frame loop would until every request has been delivered (or 10 s pass).
void runUntilIdle(HttpClient& client) {
    // Running out of time is not reported here: the loop just ends, and the caller's check on the
    // number of calls is what fails.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (client.pending() > 0 && std::chrono::steady_clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(1ms);
    }
}

// Counts deliveries as well as keeping the answer, so a callback that runs twice fails a test just
// as one that never runs does.
struct Outcome {
    int calls = 0;
    HttpResponse response;
};

// The callback holds a reference, so the Outcome must stay alive until its request is delivered or
// cancelled. The response is copied, which keeps it readable after the callback has returned.
HttpClient::Callback into(Outcome& o) {
    return [&o](const HttpResponse& r) {
        ++o.calls;
        o.response = r;
    };
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get("/config", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"ads\": false}", "application/json");
        });
        server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
        });
        server.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // At most 150 waits of 10 ms, about 1.5 s: well past the 200 ms time-out that the test
            // sets, yet finite if nobody sets the flag.
            for (int i = 0; i < 150 && !released; ++i)
                std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // Four times the 1024-byte cap used below, with a Content-Length that gives the size away
        // before the body arrives.
        server.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        // Exactly at the cap, which must still be accepted.
        server.routes().Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1024, 'x'), "text/plain");
        });
        server.routes().Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            // Chunked encoding carries no Content-Length, so the excess shows only as bytes
            // arrive: 8 pieces of 512 make 4096, and the third piece passes 1024.
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string piece(512, 'y');
                for (int i = 0; i < 8; ++i)
                    sink.write(piece.data(), piece.size());
                sink.done();
                return true;
            });
        });
        server.routes().Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.start();
    }
    // Lets a handler still waiting in /slow finish early, as the server's destructor joins its
    // thread.
    void TearDown() override { released = true; }

    // Atomic because the test thread sets it while a server thread reads it. Declared before the
    // server, so it is destroyed after it and outlives the handlers that use it.
    std::atomic<bool> released = false;
    test::LoopbackServer server;
};

TEST_F(HttpClientTest, AnswerOf200GivesTheBodyFromALaterPoll) {
    HttpClient client;
    Outcome o;
    client.get(server.url("/config"), 5s, into(o));
    EXPECT_EQ(o.calls, 0);  // never from inside get()
    runUntilIdle(client);
    ASSERT_EQ(o.calls, 1);
    EXPECT_TRUE(o.response.ok());
    EXPECT_EQ(o.response.status, 200);
    EXPECT_EQ(o.response.body, "{\"ads\": false}");
    EXPECT_TRUE(o.response.errorText.empty());
}

TEST_F(HttpClientTest, ErrorStatusIsAFailureWithItsStatusAndText) {
    HttpClient client;
    Outcome o;
    client.get(server.url("/missing"), 5s, into(o));
    runUntilIdle(client);
    ASSERT_EQ(o.calls, 1);
    EXPECT_EQ(o.response.error, HttpError::Status);
    EXPECT_EQ(o.response.status, 404);
    // The server did send "no such page"; the text of an error page must not reach the caller as a
    // body.
    EXPECT_TRUE(o.response.body.empty());
    EXPECT_NE(o.response.errorText.find("404"), std::string::npos);
}

TEST_F(HttpClientTest, ServerSlowerThanTheTimeOutGivesATimeOut) {
    HttpClient client;
    Outcome o;
    auto start = std::chrono::steady_clock::now();
    client.get(server.url("/slow"), 200ms, into(o));
    runUntilIdle(client);
    // Ends the handler now, so the rest of its 1.5 s does not hold up the teardown.
    released = true;
    ASSERT_EQ(o.calls, 1);
    EXPECT_EQ(o.response.error, HttpError::Timeout);
    EXPECT_TRUE(o.response.body.empty());
    EXPECT_FALSE(o.response.errorText.empty());
    // A client that waited for the full answer would need about 1.5 s, so staying under 1 s shows
    // that the 200 ms limit ended the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(HttpClientTest, BodyOverTheCapIsRefusedWhetherOrNotItsLengthIsAnnounced) {
    struct Case {
        const char* path;
        HttpError error;
    };
    const Case cases[] = {
        {"/big", HttpError::TooLarge},
        {"/big-chunked", HttpError::TooLarge},
        {"/exact", HttpError::None},
    };
    // One client serves all three cases in turn, so refusing two bodies must leave it able to
    // fetch the third.
    HttpClient client(HttpClient::Settings{.maxBodyBytes = 1024});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Outcome o;
        client.get(server.url(c.path), 5s, into(o));
        runUntilIdle(client);
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.error, c.error);
        EXPECT_EQ(o.response.body.size(), c.error == HttpError::None ? 1024u : 0u);
    }
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsNotFollowed) {
    HttpClient client;
    Outcome o;
    client.get(server.url("/to-file"), 5s, into(o));
    runUntilIdle(client);
    ASSERT_EQ(o.calls, 1);
    // Which error is reported is left open; what matters is that the request fails and no file
    // content comes back as a body.
    EXPECT_FALSE(o.response.ok());
    EXPECT_TRUE(o.response.body.empty());
}

// Answers every connection with the same bytes, whatever was asked, then hangs up.
class RawServer {
public:
    // Port 0 makes the kernel pick a free port, which getsockname() then reads back for url().
    // Listening starts before the thread does, so a client may connect as soon as the constructor
    // returns: the connection queues until accept() takes it.
    explicit RawServer(std::string reply) : answer(std::move(reply)) {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        listen(listener, 4);
        thread = std::thread([this] {
            int c = accept(listener, nullptr, nullptr);
            if (c < 0)
                return;
            char request[4096];
            // The request is read before replying because closing a socket with unread input can
            // reset the connection, and the client might then lose the reply. One accept and one
            // reply mean each server handles a single request.
            [[maybe_unused]] auto got = recv(c, request, sizeof request, 0);
            // MSG_NOSIGNAL turns a write to a departed client into an error return instead of a
            // SIGPIPE that would end the test program.
            [[maybe_unused]] auto sent = send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            close(c);
        });
    }
    // On Linux the shutdown wakes a thread still blocked in accept(); without it the join would
    // hang if no client had ever connected.
    ~RawServer() {
        shutdown(listener, SHUT_RDWR);
        close(listener);
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/config"; }

private:
    std::string answer;
    int listener = -1;
    int port = 0;
    std::thread thread;
};

TEST(HttpClientRawServerTest, RepliesThatAreNotHttpAreProtocolErrorsAndTruncatedOnesConnection) {
    struct Case {
        const char* what;
        std::string reply;
        HttpError error;
    };
    // The garbage starts with a zero byte, so its length of 11 is given explicitly; otherwise the
    // string would end up empty. The truncated reply announces 100 bytes and sends 5.
    const Case cases[] = {
        {"not HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n\r\n", HttpError::Protocol},
        {"binary garbage", std::string("\x00\xff\x13\x37garbage", 11), HttpError::Protocol},
        {"status line without a number", "HTTP/1.1 abc OK\r\n\r\n", HttpError::Protocol},
        {"body shorter than announced", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
         HttpError::Connection},
        {"hang-up without a byte", "", HttpError::Connection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawServer server(c.reply);
        HttpClient client;
        Outcome o;
        client.get(server.url(), 5s, into(o));
        runUntilIdle(client);
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.error, c.error) << o.response.errorText;
        EXPECT_TRUE(o.response.body.empty());
        EXPECT_FALSE(o.response.errorText.empty());
    }
}

TEST(HttpClientNoServerTest, NothingListeningIsAConnectionFailure) {
    // Take a free port and close it again, so nothing answers there.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    close(s);

    HttpClient client;
    Outcome o;
    client.get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/config", 5s, into(o));
    runUntilIdle(client);
    ASSERT_EQ(o.calls, 1);
    EXPECT_EQ(o.response.error, HttpError::Connection);
    // No answer arrived, so there is no HTTP status to report.
    EXPECT_EQ(o.response.status, 0);
    EXPECT_FALSE(o.response.errorText.empty());
}

TEST(HttpClientNoServerTest, OnlyHttpAndHttpsUrlsAreFetched) {
    const char* refused[] = {"file:///etc/passwd",
                             "javascript:alert(1)",
                             "ftp://127.0.0.1/x",
                             "data:text/plain,hi",
                             "127.0.0.1/config",
                             "",
                             "http://"};
    HttpClient client;
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        Outcome o;
        client.get(url, 1s, into(o));
        EXPECT_EQ(o.calls, 0);
        // A single poll is enough as nothing goes over the network, but even an immediate refusal
        // waits for it and is not delivered from inside get().
        client.poll();
        ASSERT_EQ(o.calls, 1);
        EXPECT_EQ(o.response.error, HttpError::InvalidUrl);
        EXPECT_EQ(client.pending(), 0u);
    }
}

TEST_F(HttpClientTest, CancelledRequestIsNeverDelivered) {
    HttpClient client;
    Outcome cancelled, kept;
    // Both requests use the same URL, so only the id can tell which one to drop.
    auto id = client.get(server.url("/config"), 5s, into(cancelled));
    client.get(server.url("/config"), 5s, into(kept));
    client.cancel(id);
    runUntilIdle(client);
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(kept.calls, 1);
}

TEST_F(HttpClientTest, CallbackMayStartTheNextRequest) {
    HttpClient client;
    Outcome second;
    // The first answer is a 404, so the chain also relies on failures reaching the callback. The
    // second request must count as pending by the time poll() returns, or runUntilIdle() would
    // stop too early.
    client.get(server.url("/missing"), 5s,
               [&](const HttpResponse&) { client.get(server.url("/config"), 5s, into(second)); });
    runUntilIdle(client);
    ASSERT_EQ(second.calls, 1);
    EXPECT_TRUE(second.response.ok());
}

}  // namespace
}  // namespace gs
