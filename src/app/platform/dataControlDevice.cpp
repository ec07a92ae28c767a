/*
 * Follows the clipboard over a Wayland connection of its own, on a thread that Worker starts in
 * its constructor and joins in its destructor. That thread waits in one poll for the compositor,
 * for requests from other threads and for the pipe of a running transfer. ProtocolDevice, a
 * template over either protocol, hands each selection to the worker through SelectionSink; the
 * worker numbers it and tells the listener. A read request crosses over as a mutex-guarded number
 * plus an eventfd wake, and is honoured only while it names the current selection.
 */
#include "app/platform/dataControlDevice.h"

#include "app/platform/dataControlTransfer.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A copying program that has not written its copy by then is not waited for.
constexpr auto kReadTimeout = std::chrono::seconds(3);

// The two protocols differ in their names only: each gives the calls the device makes, under the
// names wayland-scanner made from its prefix.
#define TUNEWELL_DATA_CONTROL_PROTOCOL(Name, prefix)                                                                   \
    struct Name {                                                                                                      \
        using Manager = prefix##_manager_v1;                                                                           \
        using Device = prefix##_device_v1;                                                                             \
        using Offer = prefix##_offer_v1;                                                                               \
        using DeviceListener = prefix##_device_v1_listener;                                                            \
        using OfferListener = prefix##_offer_v1_listener;                                                              \
        static const wl_interface* managerInterface() { return &prefix##_manager_v1_interface; }                       \
        static Device* deviceOf(Manager* manager, wl_seat* seat)                                                       \
        {                                                                                                              \
            return prefix##_manager_v1_get_data_device(manager, seat);                                                 \
        }                                                                                                              \
        static void listen(Device* device, const DeviceListener* listener, void* data)                                 \
        {                                                                                                              \
            prefix##_device_v1_add_listener(device, listener, data);                                                   \
        }                                                                                                              \
        static void listen(Offer* offer, const OfferListener* listener, void* data)                                    \
        {                                                                                                              \
            prefix##_offer_v1_add_listener(offer, listener, data);                                                     \
        }                                                                                                              \
        static void receive(Offer* offer, const char* mimeType, int fd)                                                \
        {                                                                                                              \
            prefix##_offer_v1_receive(offer, mimeType, fd);                                                            \
        }                                                                                                              \
        static void destroy(Manager* manager) { prefix##_manager_v1_destroy(manager); }                                \
        static void destroy(Device* device) { prefix##_device_v1_destroy(device); }                                    \
        static void destroy(Offer* offer) { prefix##_offer_v1_destroy(offer); }                                        \
    };
// ExtDataControl::Manager thus becomes ext_data_control_manager_v1, and WlrDataControl::Manager
// becomes zwlr_data_control_manager_v1.
TUNEWELL_DATA_CONTROL_PROTOCOL(ExtDataControl, ext_data_control)
TUNEWELL_DATA_CONTROL_PROTOCOL(WlrDataControl, zwlr_data_control)
#undef TUNEWELL_DATA_CONTROL_PROTOCOL

// What a device tells the worker, on the worker's thread.
class SelectionSink {
public:
    // holdsCopy is false, and types empty, when the clipboard was emptied.
    virtual void selectionChanged(bool holdsCopy, std::vector<std::string> types) = 0;
    virtual void deviceFinished() = 0;

protected:
    // Protected and not virtual: a device only borrows its sink and cannot delete it through this
    // type.
    ~SelectionSink() = default;
};

// What the worker asks of whichever protocol it bound.
class SelectionDevice {
public:
    virtual ~SelectionDevice() = default;
    // Asks the copying program to write the current selection in that type to fd.
    virtual void receive(const std::string& mimeType, int fd) = 0;
};

// A data-control device and the offers it introduced, each destroyed once it is of no more use.
template <class Protocol> class ProtocolDevice final : public SelectionDevice {
    using Manager = typename Protocol::Manager;
    using Device = typename Protocol::Device;
    using Offer = typename Protocol::Offer;

public:
    // Takes over the manager, which the destructor destroys, but only borrows the seat and the
    // sink. Both must outlive this object.
    ProtocolDevice(Manager* manager, wl_seat* seat, SelectionSink& sink)
        : manager_(manager), device_(Protocol::deviceOf(manager, seat)), sink_(sink)
    {
        // libwayland keeps this address for its callbacks, so the object must stay where it is;
        // hence no copying.
        Protocol::listen(device_, &deviceListener, this);
    }
    ~ProtocolDevice() override
    {
        // An offer is either still in the map or is the selection, since onSelection takes it out
        // of the map, so none is destroyed twice. All of this needs the display still connected.
        for (auto& introduced : introduced_) Protocol::destroy(introduced.first);
        if (selection_) Protocol::destroy(selection_);
        // Null once onFinished has destroyed it.
        if (device_) Protocol::destroy(device_);
        Protocol::destroy(manager_);
    }
    ProtocolDevice(const ProtocolDevice&) = delete;
    ProtocolDevice& operator=(const ProtocolDevice&) = delete;

    void receive(const std::string& mimeType, int fd) override
    {
        if (selection_) Protocol::receive(selection_, mimeType.c_str(), fd);
    }

private:
    static ProtocolDevice& self(void* data) { return *static_cast<ProtocolDevice*>(data); }

    static void onDataOffer(void* data, Device*, Offer* offer)
    {
        // The entry is made at once, with no types yet, so that an offer that never names one is
        // still found and destroyed. Its types follow one by one through onOfferType.
        self(data).introduced_[offer];
        Protocol::listen(offer, &offerListener, data);
    }
    static void onOfferType(void* data, Offer* offer, const char* mimeType)
    {
        auto found = self(data).introduced_.find(offer);
        if (found != self(data).introduced_.end()) found->second.emplace_back(mimeType);
    }
    static void onSelection(void* data, Device*, Offer* offer)
    {
        ProtocolDevice& device = self(data);
        // The offer of the previous copy is of no use once it is replaced. A null offer means an
        // emptied clipboard and leaves selection_ null.
        if (device.selection_) Protocol::destroy(device.selection_);
        device.selection_ = offer;
        std::vector<std::string> types;
        if (offer) {
            // Taking the node out hands over the types without a copy and leaves selection_ as the
            // one owner of the offer.
            auto node = device.introduced_.extract(offer);
            if (node) types = std::move(node.mapped());
        }
        device.sink_.selectionChanged(offer != nullptr, std::move(types));
    }
    // Only the clipboard is followed, never what is merely selected.
    static void onPrimarySelection(void* data, Device*, Offer* offer)
    {
        // A null offer says that nothing is selected, and there is nothing to release. Any other
        // was introduced through onDataOffer like a clipboard offer, so it must leave the map
        // before it is destroyed.
        if (!offer) return;
        self(data).introduced_.erase(offer);
        Protocol::destroy(offer);
    }
    static void onFinished(void* data, Device*)
    {
        ProtocolDevice& device = self(data);
        // Cleared right after, so that the destructor does not destroy the device again. The sink
        // is told last and only marks the worker finished: this object is still in use by the
        // running callback.
        Protocol::destroy(device.device_);
        device.device_ = nullptr;
        device.sink_.deviceFinished();
    }

    static constexpr typename Protocol::DeviceListener deviceListener{
        .data_offer = onDataOffer,
        .selection = onSelection,
        .finished = onFinished,
        .primary_selection = onPrimarySelection,
    };
    static constexpr typename Protocol::OfferListener offerListener{.offer = onOfferType};

    Manager* manager_;
    Device* device_;
    SelectionSink& sink_;
    Offer* selection_ = nullptr;
    std::map<Offer*, std::vector<std::string>> introduced_;
};

// Resets the caller's variable to -1, so closing twice does nothing and cannot hit a descriptor
// number that was since reused.
void closeFd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

struct DataControlDevice::Worker final : SelectionSink {
    explicit Worker(Listener heard) : listener(std::move(heard))
    {
        // Made before the thread starts, as the thread polls it. Non-blocking, so neither a wake
        // nor the read that drains it can hold up its caller.
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread = std::thread([this] { run(); });
    }
    // The listener may still be called until join returns, so whatever it uses must live that
    // long. It must not run on the worker's own thread, which would then join itself.
    ~Worker()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        wake();
        thread.join();
        // Closed only after the join, since the thread polls this descriptor until it ends.
        closeFd(wakeFd);
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Keeps just the newest wish: asking for 4 and then 5 before the thread wakes leaves 5.
    // Returns without waiting; the answer comes as a read event.
    void askToRead(uint64_t wanted)
    {
        {
            const std::lock_guard lock(mutex);
            readRequest = wanted;
        }
        wake();
    }

private:
    struct Global {
        uint32_t name = 0;
        uint32_t version = 0;
    };
    struct Transfer {
        uint64_t selection = 0;
        std::string mimeType;
        int fd = -1;
        std::string bytes;
        Clock::time_point deadline;
    };

    // Without an eventfd the thread has already given up in run, and nobody is there to wake.
    void wake() const
    {
        if (wakeFd < 0) return;
        // A full counter wakes the thread as well as one more would.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    // For events about the connection itself. The selection number they carry is the current one,
    // 0 before the first selection.
    void tell(DataControlEvent::Kind kind, std::string detail = {})
    {
        DataControlEvent event;
        event.kind = kind;
        event.selection = selection;
        event.detail = std::move(detail);
        listener(event);
    }

    // The thread's whole life. The early returns come before anything is acquired that would need
    // releasing; past them, each object is released before the one it was made from, and the
    // display last.
    void run()
    {
        if (wakeFd < 0) return tell(DataControlEvent::Kind::unavailable, "no eventfd for the thread");
        display = wl_display_connect(nullptr);
        if (!display) return tell(DataControlEvent::Kind::unavailable, "no Wayland display");
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, this);
        // The globals are all announced by the time the compositor answers this.
        wl_callback* announced = wl_display_sync(display);
        wl_callback_add_listener(announced, &announcedListener, this);
        loop();
        // onAnnounced destroys the callback itself and sets bound; only when the loop ended before
        // that is it still to be destroyed here.
        if (!bound) wl_callback_destroy(announced);
        endTransfer();
        // Must go before the seat and the display, as its destructor still makes calls on that
        // connection.
        device.reset();
        if (seat) wl_seat_destroy(seat);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }

    // One pass flushes requests, waits, reads and dispatches compositor events, then handles wakes
    // and the pipe. Events go first, so a read request is compared with the newest selection
    // already received.
    void loop()
    {
        while (!finished) {
            // prepare_read refuses while events are still queued, so they are dispatched first.
            // Once it succeeds, it must be matched by read_events or cancel_read on every path,
            // which is why the failures below cancel before they return.
            while (wl_display_prepare_read(display) != 0) {
                if (wl_display_dispatch_pending(display) < 0) return lose();
            }
            // A full socket is flushed again once the compositor reads: the poll waits for that too.
            const bool flushPending = wl_display_flush(display) < 0;
            if (flushPending && errno != EAGAIN) {
                wl_display_cancel_read(display);
                return lose();
            }
            pollfd fds[3] = {{wl_display_get_fd(display), static_cast<short>(POLLIN | (flushPending ? POLLOUT : 0)), 0},
                {wakeFd, POLLIN, 0}, {transfer ? transfer->fd : -1, POLLIN, 0}};
            // Without a transfer there is no deadline, and -1 waits until a descriptor has
            // something. The pipe's slot then holds -1 too, which poll skips.
            int timeout = -1;
            if (transfer) {
                // Rounded up: with 0.4 ms left the poll waits 1 ms, where rounding down would give
                // 0 and spin until the deadline. A deadline already past is clamped to 0, as a
                // negative timeout would wait forever.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(transfer->deadline - Clock::now());
                timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
            }
            // After an interrupting signal the revents are still the zeros set above, so the pass
            // cancels its read and goes round again.
            if (::poll(fds, 3, timeout) < 0 && errno != EINTR) {
                wl_display_cancel_read(display);
                return lose();
            }
            if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
                if (wl_display_read_events(display) < 0) return lose();
            } else {
                wl_display_cancel_read(display);
            }
            if (wl_display_dispatch_pending(display) < 0) return lose();
            if (fds[1].revents & POLLIN) takeRequests();
            // Any revents count, not just POLLIN: a writer that closes without more data shows as
            // POLLHUP. The transfer is tested again because a new selection dispatched above may
            // have ended it.
            if (transfer && (fds[2].revents || Clock::now() >= transfer->deadline)) stepTransfer();
        }
    }

    // The error text is taken from the display, which run disconnects only after the loop has
    // returned.
    void lose()
    {
        finished = true;
        tell(DataControlEvent::Kind::lost, std::strerror(wl_display_get_error(display)));
    }

    void takeRequests()
    {
        uint64_t count = 0;
        // Reading sets the counter back to 0, so several wakes are handled in one go. Left
        // undrained, the descriptor would stay readable and the poll would never sleep.
        [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &count, sizeof count);
        uint64_t wanted = 0;
        {
            const std::lock_guard lock(mutex);
            if (stopping) finished = true;
            wanted = readRequest;
            readRequest = 0;
        }
        // 0 means no request, as selections count from 1. A request for a replaced selection gets
        // no answer, and one made during a transfer is dropped, since that transfer already reads
        // the current selection.
        if (!finished && wanted != 0 && wanted == selection && holdsCopy && !transfer) startTransfer();
    }

    // A copy offering UTF8_STRING alone is asked for as UTF8_STRING but reported as text/plain.
    // With no usable form, or no pipe, the request is still answered, without a form.
    void startTransfer()
    {
        const std::optional<CopiedFormChoice> choice = copiedFormToRead(selectionTypes);
        int ends[2] = {-1, -1};
        if (!choice || ::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return answerRead(selection, std::nullopt);
        // This only queues the request; the flush at the top of the next pass sends it.
        device->receive(choice->offered, ends[1]);
        // libwayland sent its own copy of the write end; the copying program holds the only one.
        closeFd(ends[1]);
        // The deadline is fixed here and not extended by progress: a program that trickles bytes
        // is cut off after kReadTimeout as well.
        transfer = Transfer{selection, choice->mimeType, ends[0], {}, Clock::now() + kReadTimeout};
    }

    // Only a pipe read to its end yields a form. Too large, failed, or still unfinished at the
    // deadline all answer without one, so a truncated copy is never passed on.
    void stepTransfer()
    {
        const PipeRead step = readAvailable(transfer->fd, transfer->bytes);
        if (step == PipeRead::more && Clock::now() < transfer->deadline) return;
        // Kept aside because endTransfer destroys the transfer.
        const uint64_t read = transfer->selection;
        std::optional<CopiedForm> form;
        if (step == PipeRead::finished) form = CopiedForm{std::move(transfer->mimeType), std::move(transfer->bytes)};
        endTransfer();
        answerRead(read, std::move(form));
    }

    void endTransfer()
    {
        if (transfer) closeFd(transfer->fd);
        transfer.reset();
    }

    void answerRead(uint64_t read, std::optional<CopiedForm> form)
    {
        DataControlEvent event;
        event.kind = DataControlEvent::Kind::read;
        event.selection = read;
        event.form = std::move(form);
        listener(event);
    }

    // Runs inside the dispatch. A transfer of the replaced copy is ended without a read event.
    // Emptying the clipboard counts as well: a copy, a clear and a copy are 1, 2 and 3.
    void selectionChanged(bool holds, std::vector<std::string> types) override
    {
        endTransfer();
        ++selection;
        holdsCopy = holds;
        selectionTypes = std::move(types);
        DataControlEvent event;
        event.kind = holds ? DataControlEvent::Kind::selection : DataControlEvent::Kind::cleared;
        event.selection = selection;
        event.types = selectionTypes;
        listener(event);
    }

    void deviceFinished() override
    {
        finished = true;
        tell(DataControlEvent::Kind::lost, "the compositor ended the data-control device");
    }

    // Only notes what is offered; the choice waits until all globals are known. A name of 0 stands
    // for one not announced.
    static void onGlobal(void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version)
    {
        Worker& worker = *static_cast<Worker*>(data);
        const auto is = [interface](const wl_interface* known) { return std::strcmp(interface, known->name) == 0; };
        // The first seat is the one the keyboard and the clipboard belong to on a desktop.
        if (is(&wl_seat_interface) && worker.seatGlobal.name == 0) worker.seatGlobal = {name, version};
        if (is(ExtDataControl::managerInterface())) worker.extManager = {name, version};
        if (is(WlrDataControl::managerInterface())) worker.wlrManager = {name, version};
    }
    // Present because libwayland aborts on an event whose listener entry is null.
    static void onGlobalRemoved(void*, wl_registry*, uint32_t) { }

    static void onAnnounced(void* data, wl_callback* callback, uint32_t)
    {
        Worker& worker = *static_cast<Worker*>(data);
        wl_callback_destroy(callback);
        worker.bound = true;
        worker.bindDevice();
    }

    // available is told before any selection, since the new device's events are dispatched only
    // after this callback returns.
    template <class Protocol> void bindDevice(const Global& manager)
    {
        // Version 1 has all the device reads; later versions add only what it never asks.
        auto* boundManager = static_cast<typename Protocol::Manager*>(
            wl_registry_bind(registry, manager.name, Protocol::managerInterface(), 1));
        device = std::make_unique<ProtocolDevice<Protocol>>(boundManager, seat, *this);
        tell(DataControlEvent::Kind::available, Protocol::managerInterface()->name);
    }

    // The ext protocol wins where both are offered. When nothing can be bound, finished ends the
    // loop and run cleans up.
    void bindDevice()
    {
        if (seatGlobal.name == 0) {
            finished = true;
            return tell(DataControlEvent::Kind::unavailable, "the compositor offers no seat");
        }
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, seatGlobal.name, &wl_seat_interface, 1));
        if (extManager.name != 0) return bindDevice<ExtDataControl>(extManager);
        if (wlrManager.name != 0) return bindDevice<WlrDataControl>(wlrManager);
        finished = true;
        tell(DataControlEvent::Kind::unavailable, "the compositor offers no data-control protocol");
    }

    static constexpr wl_registry_listener registryListener{.global = onGlobal, .global_remove = onGlobalRemoved};
    static constexpr wl_callback_listener announcedListener{.done = onAnnounced};

    Listener listener;
    // Set before the thread starts and closed after it ends, so both sides read it without the
    // mutex.
    int wakeFd = -1;
    std::mutex mutex;
    uint64_t readRequest = 0;  // guarded by mutex
    bool stopping = false;     // guarded by mutex

    // The thread's own.
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    Global seatGlobal;
    Global extManager;
    Global wlrManager;
    bool bound = false;
    bool finished = false;
    std::unique_ptr<SelectionDevice> device;
    uint64_t selection = 0;
    bool holdsCopy = false;
    std::vector<std::string> selectionTypes;
    std::optional<Transfer> transfer;

    std::thread thread;  // last: it starts once everything above is in place
};

DataControlDevice::DataControlDevice(Listener listener) : worker_(std::make_unique<Worker>(std::move(listener))) { }

// Defined here, where Worker is a complete type, as unique_ptr needs to delete it.
DataControlDevice::~DataControlDevice() = default;

void DataControlDevice::read(uint64_t selection) { worker_->askToRead(selection); }
