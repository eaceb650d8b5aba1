// The WebView2 header names this file in mixed case; mingw-w64 ships it in lower case, and
// the build runs on a case-sensitive file system.
#pragma once
#include <eventtoken.h>
