#pragma once

namespace stowly {

enum class Focus { Take, Leave };

// What commands may ask of the window. Called on the UI thread.
class WindowControl {
public:
    virtual ~WindowControl() = default;
    virtual void show(Focus focus) = 0;
    virtual bool is_visible() const = 0;
};

}  // namespace stowly
