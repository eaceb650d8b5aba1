#include "app/bridge_router.h"

#include <iostream>
#include <memory>

#include "core/redirect.h"

namespace stowly {

namespace {

void fetch(const Json& message, const BridgeServices& services, const Reply& answer) {
    Result<FetchRequest> request = fetch_request_from(message);
    if (!request) return answer(std::move(request).take_error());
    if (Result<Unit> allowed = check_fetch_request(request.value()); !allowed)
        return answer(std::move(allowed).take_error());
    // Refuse before any work is queued: a refused address never reaches the network.
    if (Result<CheckedUrl> checked = check_fetch_url(request->url, services.sites); !checked)
        return answer(std::move(checked).take_error());
    services.pool->submit(
        [request = std::move(request).value(), http = services.http, post = services.post_to_ui, answer] {
            auto result = std::make_shared<Result<FetchResponse>>(http(request));
            post([result, answer] {
                if (!result->ok()) return answer(fail(result->error()));
                const FetchResponse& r = result->value();
                answer(Json{{"status", r.status}, {"headers", r.headers}, {"body", r.body}});
            });
        });
}

void route(const Json& message, const BridgeServices& services, const Reply& answer) {
    if (!message.is_object() || !message.contains("op") || !message["op"].is_string())
        return answer(fail("malformed message to the host"));
    const std::string op = message["op"];
    if (op == "invoke") {
        if (!message.contains("name") || !message["name"].is_string())
            return answer(fail("malformed message to the host"));
        const std::string name = message["name"];
        Json args = message.contains("args") ? message["args"] : Json::object();
        if (services.log_calls) std::cerr << "stowly: call " << name << std::endl;
        return services.dispatcher->call(name, args, answer);
    }
    if (op == "pickFolder") return services.pick_folder(message.value("title", std::string()), answer);
    if (op == "fetch") return fetch(message, services, answer);
    answer(fail("unknown host operation " + op));
}

}  // namespace

Result<FetchRequest> fetch_request_from(const Json& message) {
    if (!message.contains("url") || !message["url"].is_string()) return fail("fetch needs a url");
    FetchRequest request;
    request.url = message["url"];
    if (message.contains("method") && message["method"].is_string()) request.method = message["method"];
    if (message.contains("headers") && message["headers"].is_object())
        for (auto& [key, value] : message["headers"].items()) {
            if (!value.is_string()) continue;
            // A line break would end the header and let the page write one of its own.
            if (has_control_character(key) || has_control_character(value.get<std::string>()))
                return fail("fetch: the header " + Json(key).dump() + " holds a control character");
            request.headers[key] = value;
        }
    if (message.contains("body") && message["body"].is_string()) {
        request.body = message["body"];
        request.has_body = true;
    }
    return request;
}

void handle_bridge_message(const Json& message, const BridgeServices& services, const Reply& answer) {
    // A member of an unexpected type makes the JSON library throw; it must not escape into the
    // web view's callback, and the page still gets its answer.
    try {
        route(message, services, answer);
    } catch (const std::exception& e) {
        answer(fail(std::string("malformed message to the host: ") + e.what()));
    }
}

}  // namespace stowly
