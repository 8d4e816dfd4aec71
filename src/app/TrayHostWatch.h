#pragma once

#include <functional>
#include <memory>

// Whether the desktop has a tray host that shows the application's icon (an
// XEmbed system tray or a StatusNotifier host), and word when one comes or
// goes. A desktop without one (many sessions have none) must not get a window
// hidden into a tray nobody shows.
class TrayHostWatch {
public:
    virtual ~TrayHostWatch() = default;
    virtual bool available() const = 0;
    // Called on the UI thread with the new answer each time it changes.
    void setChangeHandler(std::function<void(bool)> handler) { handler_ = std::move(handler); }

protected:
    void changed(bool available)
    {
        if (handler_) {
            handler_(available);
        }
    }

private:
    std::function<void(bool)> handler_;
};

// The desktop's tray hosts, watched from the UI thread (needs the QGuiApplication).
std::unique_ptr<TrayHostWatch> makeDesktopTrayHostWatch();
