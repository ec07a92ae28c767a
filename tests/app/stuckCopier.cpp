// A copying program that never hands its copy over: it takes the clipboard through
// zwlr_data_control_manager_v1, offers UTF-8 text, and holds every pipe it is given open without
// writing, also once another copy replaced its own, as a hung program would. Says "ready" once the
// compositor has its copy, and "replaced" when another copy took its place; runs until killed.

#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Copier {
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    std::vector<int> heldPipes;
    bool cancelled = false;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto& copier = *static_cast<Copier*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !copier.seat)
        copier.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
        copier.manager = static_cast<zwlr_data_control_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}
void onGlobalRemoved(void*, wl_registry*, uint32_t) { }
constexpr wl_registry_listener registryListener{.global = onGlobal, .global_remove = onGlobalRemoved};

void onSend(void* data, zwlr_data_control_source_v1*, const char*, int fd)
{
    static_cast<Copier*>(data)->heldPipes.push_back(fd);
}
void onCancelled(void* data, zwlr_data_control_source_v1*) { static_cast<Copier*>(data)->cancelled = true; }
constexpr zwlr_data_control_source_v1_listener sourceListener{.send = onSend, .cancelled = onCancelled};

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("stuckCopier: no Wayland display\n", stderr);
        return 1;
    }
    Copier copier;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &copier);
    wl_display_roundtrip(display);
    if (!copier.seat || !copier.manager) {
        std::fputs("stuckCopier: no seat or no zwlr_data_control_manager_v1\n", stderr);
        return 1;
    }
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(copier.manager);
    zwlr_data_control_source_v1_add_listener(source, &sourceListener, &copier);
    zwlr_data_control_source_v1_offer(source, "text/plain;charset=utf-8");
    zwlr_data_control_device_v1* device = zwlr_data_control_manager_v1_get_data_device(copier.manager, copier.seat);
    zwlr_data_control_device_v1_set_selection(device, source);
    wl_display_roundtrip(display);
    std::puts("ready");
    std::fflush(stdout);
    while (!copier.cancelled && wl_display_dispatch(display) >= 0) { }
    std::puts("replaced");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) { }
    zwlr_data_control_device_v1_destroy(device);
    zwlr_data_control_source_v1_destroy(source);
    zwlr_data_control_manager_v1_destroy(copier.manager);
    wl_seat_destroy(copier.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
