#pragma once

#include <nlohmann/json.hpp>

namespace stowly {
// Members keep the order they were written in: some results have a fixed member order.
using Json = nlohmann::ordered_json;
}  // namespace stowly
