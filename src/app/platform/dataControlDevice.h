#pragma once
// The compositor's data-control protocol on a Wayland connection and a thread of its own. A
// client with no window and no focus hears every change of the clipboard through it; a copy is
// read only when asked, through a non-blocking pipe, so that neither a slow copying program nor
// the compositor can hold up the window. ext-data-control-v1 is taken where the compositor offers
// it, else zwlr_data_control_manager_v1. Qt-free: events go to a listener on the device's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CopiedForm {
    std::string mimeType;  // as the copied-files source reads it
    std::string bytes;
};

struct DataControlEvent {
    enum class Kind {
        available,    // detail: the protocol's interface name
        unavailable,  // detail: why (no Wayland display, no data-control protocol, no seat)
        selection,    // a new copy, offering types
        cleared,      // the clipboard holds nothing
        read,         // the copy of selection as asked for; no form when it holds none or could not be read
        lost,         // the compositor closed the connection or ended the device
    };
    Kind kind = Kind::unavailable;
    uint64_t selection = 0;  // counts the clipboard's changes, from 1
    std::string detail;
    std::vector<std::string> types;
    std::optional<CopiedForm> form;
};

class DataControlDevice {
public:
    using Listener = std::function<void(const DataControlEvent&)>;
    // Connects to the display named by WAYLAND_DISPLAY, as libwayland finds it; the listener is
    // called on the device's own thread, first with available or unavailable.
    explicit DataControlDevice(Listener listener);
    // Stops the thread, whatever the compositor or a copying program is doing.
    ~DataControlDevice();
    DataControlDevice(const DataControlDevice&) = delete;
    DataControlDevice& operator=(const DataControlDevice&) = delete;

    // Reads that selection in the form the copied-files source takes, answered by a read event;
    // a selection that a newer one replaced is not read.
    void read(uint64_t selection);

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};
