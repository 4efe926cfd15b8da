// SPDX-License-Identifier: MIT
#include "device/hidrawbackend.h"

#include <cerrno>
#include <cstring>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <set>

namespace tessarom {

namespace {

hid_device* deviceOf(HidHandle handle)
{
    return static_cast<hid_device*>(handle);
}

QString errorTextOf(hid_device* device)
{
    const wchar_t* text = hid_error(device);
    return text ? QString::fromWCharArray(text) : QStringLiteral("unknown error");
}

} // namespace

HidrawBackend::HidrawBackend()
{
    // Started once on this thread, before any handle exists on another one.
    m_initialised = hid_init() == 0;
    if (!m_initialised)
        m_initError = errorTextOf(nullptr);
    m_udev = udev_new();
}

// hidapi's state is process-wide and other backends may still use it, so no hid_exit here.
HidrawBackend::~HidrawBackend()
{
    if (m_udev)
        udev_unref(m_udev);
}

std::string HidrawBackend::usbParentOf(const char* devnode) const
{
    const char* slash = std::strrchr(devnode, '/');
    if (!m_udev || !slash)
        return {};
    udev_device* node = udev_device_new_from_subsystem_sysname(m_udev, "hidraw", slash + 1);
    if (!node)
        return {};
    // The parent belongs to the child device and must not be unreferenced.
    udev_device* usbDevice =
        udev_device_get_parent_with_subsystem_devtype(node, "usb", "usb_device");
    const char* syspath = usbDevice ? udev_device_get_syspath(usbDevice) : nullptr;
    std::string parent = syspath ? syspath : "";
    udev_device_unref(node);
    return parent;
}

std::vector<HidInterfaceInfo> HidrawBackend::enumerate()
{
    std::vector<HidInterfaceInfo> result;
    if (!m_initialised)
        return result;
    hid_device_info* list = hid_enumerate(0, 0);
    std::set<std::string> seen;
    for (const hid_device_info* d = list; d; d = d->next) {
        // hidapi lists a node once per top-level collection; it is one interface.
        if (!d->path || !seen.insert(d->path).second)
            continue;
        result.push_back(
            {d->path, d->vendor_id, d->product_id, d->interface_number, usbParentOf(d->path)});
    }
    hid_free_enumeration(list);
    return result;
}

HidHandle HidrawBackend::open(const std::string& path)
{
    if (!m_initialised)
        return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    if (!device)
        m_lastOpenError = errorTextOf(nullptr).toStdString();
    return device;
}

int HidrawBackend::readTimeout(HidHandle handle, std::uint8_t* buf, std::size_t len, int ms)
{
    return hid_read_timeout(deviceOf(handle), buf, len, ms);
}

int HidrawBackend::write(HidHandle handle, const std::uint8_t* data, std::size_t len,
                         int* errorCode)
{
    errno = 0;
    const int written = hid_write(deviceOf(handle), data, len);
    if (written < 0 && errorCode)
        *errorCode = errno != 0 ? errno : EIO;
    return written;
}

void HidrawBackend::close(HidHandle handle)
{
    hid_close(deviceOf(handle));
}

std::unique_ptr<HidBackend> createHidrawBackend()
{
    return std::make_unique<HidrawBackend>();
}

} // namespace tessarom
