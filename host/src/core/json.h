#pragma once

#include <nlohmann/json.hpp>

namespace stowly {
using Json = nlohmann::json;
}
