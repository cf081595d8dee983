/*
 * Performs HTTP requests with libcurl, streaming each response body to a callback. Every send
 * builds its own easy and multi handle, drives them in a loop on the calling thread, and sorts the
 * end of the transfer into an HttpOutcome or an exception. The write callback reports back through
 * a Transfer on send's stack, since it can neither throw through libcurl nor return more than a
 * byte count. What outlives a request sits in the share object, guarded by mutexes that libcurl
 * locks through callbacks. fetch is send with a sink that collects the bytes.
 */
#include "ai/service/http_client.h"

#include "ai/service/ai_error.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <array>
#include <exception>
#include <mutex>

namespace agendo::ai {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Builds the error without throwing it, so the `throw` stays visible at each caller.
AiError setup_error(std::string_view what) { return AiError(ai_error(AiErrorKind::Other, fmt::format("Couldn't set up HTTPS: {}", what))); }

// What one transfer's write callback needs.
struct Transfer {
    CURL* easy = nullptr;
    const BodySink* sink = nullptr;
    // 0 until the first piece of the body arrives.
    long status = 0;
    bool ended_by_sink = false;
    // An exception from the sink, held here until libcurl has returned and send can throw it
    // again.
    std::exception_ptr failure;
};

// libcurl passes the element size as 1, so the third parameter alone is the byte count. Returning
// `size` asks for more; CURL_WRITEFUNC_ERROR ends the transfer, and the fields set in `transfer`
// tell send why.
std::size_t on_body(char* data, std::size_t, std::size_t size, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.status == 0) curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &transfer.status);
    try {
        if ((*transfer.sink)(transfer.status, std::string_view(data, size))) return size;
        transfer.ended_by_sink = true;
    } catch (...) {
        // An exception must not unwind through libcurl's C frames, so it is stored rather than let
        // out.
        transfer.failure = std::current_exception();
    }
    return CURL_WRITEFUNC_ERROR;
}

}  // namespace

// The connection pool, DNS cache and TLS sessions, shared by every transfer.
struct HttpClient::Shared {
    CURLSH* share = nullptr;
    // One mutex for each kind of shared data, indexed by libcurl's own constant, so a DNS lookup
    // doesn't wait for someone using the TLS sessions.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    // The access kind is ignored: readers take the mutex exclusively too, which lets unlock work
    // without knowing it.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
    {
        static_cast<Shared*>(self)->locks[data].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) { static_cast<Shared*>(self)->locks[data].unlock(); }
};

HttpClient::HttpClient() : shared_(std::make_unique<Shared>())
{
    // The static runs libcurl's global set-up once per process, and its result is kept, so after a
    // failure later clients throw the same error.
    static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (global != CURLE_OK) throw setup_error(curl_easy_strerror(global));
    shared_->share = curl_share_init();
    if (shared_->share == nullptr) throw setup_error("no memory for the connection pool");
    curl_share_setopt(shared_->share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(shared_->share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    // The callbacks get the address of the heap object, which stays put for the life of the
    // client.
    curl_share_setopt(shared_->share, CURLSHOPT_USERDATA, shared_.get());
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(shared_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

// Runs before shared_ is destroyed, so the mutexes that libcurl locks during the clean-up still
// exist. No send may be running by then: libcurl refuses to free a share that a handle still uses.
HttpClient::~HttpClient() { curl_share_cleanup(shared_->share); }

HttpOutcome HttpClient::send(const HttpRequest& request, const BodySink& sink, const StopFlag& stop) const
{
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) throw setup_error("no memory for a transfer");

    curl_slist* raw_headers = nullptr;
    // libcurl waits for a "100 Continue" before sending larger bodies: a second lost per request.
    std::vector<std::string> lines{"Expect:"};
    if (request.json_body) lines.emplace_back("Content-Type: application/json");
    if (request.bearer_key) lines.push_back("Authorization: Bearer " + *request.bearer_key);
    lines.insert(lines.end(), request.extra_headers.begin(), request.extra_headers.end());
    for (const std::string& line : lines) {
        // curl_slist_append copies the text and returns the list's head, or null with the old list
        // untouched. That is why the old pointer is kept until the result is checked, and freed by
        // hand on failure.
        curl_slist* longer = curl_slist_append(raw_headers, line.c_str());
        if (longer == nullptr) {
            curl_slist_free_all(raw_headers);
            throw setup_error("no memory for the request headers");
        }
        raw_headers = longer;
    }
    // libcurl doesn't copy the header list, so this owner has to live until the transfer is over.
    std::unique_ptr<curl_slist, ListDeleter> headers(raw_headers);

    Transfer transfer;
    transfer.easy = easy.get();
    transfer.sink = &sink;
    char error_text[CURL_ERROR_SIZE] = "";
    CURL* handle = easy.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl copies string options, so the temporary may end with this statement.
    curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(user_agent).c_str());
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_SHARE, shared_->share);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    if (request.json_body) {
        // The body, unlike the other strings, isn't copied: `request` must stay unchanged until
        // send returns. Setting it also makes the request a POST, and the explicit size lets it
        // contain zero bytes.
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.json_body->data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.json_body->size()));
    }
    curl_multi_add_handle(multi.get(), handle);
    HttpOutcome outcome;
    {
        // `wake` ends with this inner block, before the multi handle its lambda points to is
        // cleaned up. A wake-up sent between the stop check and the poll isn't lost: the next poll
        // then returns at once.
        const auto wake = stop.on_stop([m = multi.get()] { curl_multi_wakeup(m); });
        for (int running = 1; running != 0;) {
            if (stop.stop_requested()) {
                outcome.stopped = true;
                break;
            }
            curl_multi_perform(multi.get(), &running);
            if (transfer.ended_by_sink || transfer.failure) break;
            // The 60 seconds limit one sleep, not the request; the loop just goes round again.
            // Once nothing is running, polling would only delay the result.
            if (running != 0) curl_multi_poll(multi.get(), nullptr, 0, 60'000, nullptr);
        }
    }
    // Stays CURLE_OK when a stop left the loop before the transfer was done. The messages must be
    // read before the handle is removed, as they don't survive that.
    CURLcode result = CURLE_OK;
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    curl_multi_remove_handle(multi.get(), handle);

    if (transfer.failure) std::rethrow_exception(transfer.failure);
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &outcome.status);
    outcome.ended_early = transfer.ended_by_sink;
    // A transfer ended by the sink finishes with a write error in `result`, so ended_early has to
    // be tested before `result` counts as a failure.
    if (outcome.stopped || outcome.ended_early || result == CURLE_OK) return outcome;
    // A 429 whose body breaks off still returns as 429, so the caller can act on the status.
    // Status 0 or a broken 200 goes on to the throw.
    if (outcome.status != 0 && outcome.status != 200) {
        outcome.body_broken = true;
        return outcome;
    }
    throw AiError(network_error(error_text[0] != '\0' ? error_text : curl_easy_strerror(result)));
}

HttpClient::Response HttpClient::fetch(const HttpRequest& request) const
{
    // Local and never set, so the transfer runs until the body ends or fails.
    const StopFlag never;
    Response response;
    const HttpOutcome outcome = send(
        request,
        [&](long, std::string_view bytes) {
            response.body.append(bytes);
            return true;
        },
        never);
    response.status = outcome.status;
    if (outcome.body_broken) response.body.clear();
    return response;
}

}  // namespace agendo::ai
