#pragma once

#include "core/allow_list.h"
#include "core/config.h"
#include "core/fetch_request.h"
#include "core/result.h"

namespace stowly {

// Performs an allow-listed request on the calling (worker) thread. Redirects are followed
// only while they stay on the allowed sites (follow_redirects() in core/redirect.h, around
// each platform's one request).
Result<FetchResponse> http_fetch(const FetchRequest& request, const FetchConfig& config);

}  // namespace stowly
