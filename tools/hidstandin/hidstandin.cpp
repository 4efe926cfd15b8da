// SPDX-License-Identifier: MIT
// A programmer stand-in for running the real executables without the hardware: loaded with
// LD_PRELOAD, it answers the hidapi and libudev calls of the device link with simulated HID
// interfaces that a test script plugs, unplugs and stalls at run time.
//
//   HIDSTANDIN_DEVICES  interfaces present at start, "node,vid,pid,interface,parent;..."
//                       e.g. "/dev/hidraw-a,0712,00a0,1,usb-a;/dev/hidraw-b,0712,00a0,1,usb-b"
//   HIDSTANDIN_CONTROL  a FIFO the stand-in reads commands from, one a line:
//                         plug node,vid,pid,interface,parent    unplug node
//                         stall-read MS    stall-write MS       (the next read / write blocks)
//                         report          (the next read returns one 8-byte input report)
//   HIDSTANDIN_LOG      a file that gets one line per call that matters, with a time stamp
//                       in milliseconds (CLOCK_REALTIME), and a summary at exit.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <hidapi/hidapi.h>
#include <libudev.h>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Replaces the hidapi and libudev functions with versions that answer from one shared Standin
// object. The object is created on first use, reads the environment and starts a thread that turns
// control lines into changes of the simulated state. Plugging and unplugging alter the list of
// present interfaces and queue an event, which the program picks up through the monitor's
// descriptor and udev_monitor_receive_device(). Enumeration, opening, reading and writing consult
// the same list, so both libraries agree on what is plugged in. The C functions at the end mostly
// cast between the opaque library pointers and the types here.
struct Interface
{
    std::string node;
    unsigned vid = 0, pid = 0;
    int number = -1;
    std::string parent;
    // Takes the part after the last slash: "/dev/hidraw-a" gives "/sys/class/hidraw/hidraw-a". A
    // node without a slash is used whole, since npos + 1 wraps to 0.
    std::string syspath() const { return "/sys/class/hidraw/" + node.substr(node.rfind('/') + 1); }
};

// What an opened handle refers to. The entry stays after close with open set to false, so a later
// use of the same handle can be told from a valid one. Unplugging leaves it open: reads and writes
// then fail, and the program still has to close it.
struct Handle
{
    std::string node;
    bool open = true;
};

// Carries a copy of the interface, because an unplugged one is already gone from the present list
// when its "remove" event is received.
struct Event
{
    std::string action;
    Interface iface;
};

long long nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Splits "node,vid,pid,interface,parent". The IDs are hexadecimal, so "0712" is 0x0712, while the
// interface number is decimal. The parent may be left out; with fewer than four fields the result
// is false and out is untouched.
bool parseInterface(const std::string& text, Interface& out)
{
    std::vector<std::string> f;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        f.push_back(part);
    if (f.size() < 4)
        return false;
    out.node = f[0];
    out.vid = static_cast<unsigned>(std::strtoul(f[1].c_str(), nullptr, 16));
    out.pid = static_cast<unsigned>(std::strtoul(f[2].c_str(), nullptr, 16));
    out.number = std::atoi(f[3].c_str());
    out.parent = f.size() > 4 ? f[4] : "";
    return true;
}

class Standin
{
public:
    Standin()
    {
        if (const char* path = std::getenv("HIDSTANDIN_LOG"))
            m_log = std::fopen(path, "a");
        if (const char* list = std::getenv("HIDSTANDIN_DEVICES")) {
            std::stringstream in(list);
            for (std::string item; std::getline(in, item, ';');) {
                Interface iface;
                if (parseInterface(item, iface))
                    m_present.push_back(iface);
            }
        }
        // Non-blocking, so that asking for an event when there is none returns at once;
        // close-on-exec keeps the descriptors out of programs started from here.
        if (pipe2(m_eventPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            m_eventPipe[0] = m_eventPipe[1] = -1;
        log("start present=%zu", m_present.size());
        // Started last: the thread may run a command at once, and the log, the starting interfaces
        // and the event pipe have to be in place by then. It is detached because it spends its
        // time in blocking reads that nothing would end for a join.
        if (const char* control = std::getenv("HIDSTANDIN_CONTROL"))
            std::thread([this, path = std::string(control)] { readControl(path); }).detach();
    }
    // Runs at normal process exit, as the object is a function-local static. Handles are never
    // removed from the map, so its size is the number of successful opens, and those still marked
    // open are the ones the program didn't close.
    ~Standin()
    {
        std::lock_guard lock(m_mutex);
        int open = 0;
        for (const auto& [id, h] : m_handles)
            open += h.open ? 1 : 0;
        log("exit handles-opened=%zu still-open=%d violations=%d", m_handles.size(), open,
            m_violations);
        if (m_log)
            std::fclose(m_log);
        m_log = nullptr;
    }

    // Takes no lock itself, so it can be called with m_mutex held, as most callers do. The format
    // attribute counts the hidden this as argument 1, hence 2 and 3. Each line is flushed so that
    // a script can follow the log while the program runs.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!m_log)
            return;
        va_list args;
        va_start(args, format);
        std::fprintf(m_log, "%lld ", nowMs());
        std::vfprintf(m_log, format, args);
        std::fputc('\n', m_log);
        std::fflush(m_log);
        va_end(args);
    }

    // Returns a copy, so callers can walk the list without the lock while the control thread
    // changes it.
    std::vector<Interface> present()
    {
        std::lock_guard lock(m_mutex);
        return m_present;
    }
    bool find(const std::string& key, bool bySyspath, Interface& out)
    {
        std::lock_guard lock(m_mutex);
        for (const Interface& i : m_present)
            if ((bySyspath ? i.syspath() : i.node) == key) {
                out = i;
                return true;
            }
        return false;
    }

    hid_device* open(const char* node)
    {
        std::lock_guard lock(m_mutex);
        const bool here = std::any_of(m_present.begin(), m_present.end(),
                                      [&](const Interface& i) { return i.node == node; });
        if (!here) {
            log("open %s failed", node);
            return nullptr;
        }
        // Numbers are not reused, so a stale handle can't be mistaken for a newer one. The first
        // is 0x101, logged as 257; starting above 0 keeps a successful open distinct from the null
        // pointer of a failed one.
        const std::uintptr_t id = ++m_nextHandle;
        m_handles[id] = Handle{node, true};
        log("open %s handle=%lu", node, static_cast<unsigned long>(id));
        return reinterpret_cast<hid_device*>(id);
    }

    void close(hid_device* device)
    {
        std::lock_guard lock(m_mutex);
        Handle* h = handle(device, "close");
        if (!h)
            return;
        h->open = false;
        log("close handle=%lu", id(device));
        m_changed.notify_all();
    }

    // Returns the number of bytes, 0 when the time runs out, or -1 for a handle that is not open
    // or an unplugged interface. A read that was stalled also ends with 0, like a timeout, and
    // leaves any waiting report for the next read.
    int read(hid_device* device, unsigned char* data, size_t length, int ms)
    {
        std::unique_lock lock(m_mutex);
        Handle* h = handle(device, "read");
        if (!h)
            return -1;
        if (stall(lock, m_readStall, "read", device))
            return 0;
        // The wait releases the lock, so commands can run meanwhile. It ends early on a report or
        // when this handle's node is unplugged; other changes wake it only to test the condition
        // again.
        m_changed.wait_for(lock, std::chrono::milliseconds(ms),
                           [&] { return m_reports > 0 || !present(h->node); });
        // Tested before the report count, so a device that is gone gives an error even if a report
        // is waiting.
        if (!present(h->node))
            return -1;
        if (m_reports == 0)
            return 0;
        --m_reports;
        // The report is the bytes 1 to 8, cut to the caller's buffer: a length of 64 returns 8, a
        // length of 4 returns 4. Reports belong to no particular handle; the read that gets there
        // first takes one.
        const size_t n = std::min<size_t>(length, 8);
        for (size_t i = 0; i < n; ++i)
            data[i] = static_cast<unsigned char>(i + 1);
        log("read handle=%lu report", id(device));
        return static_cast<int>(n);
    }

    int write(hid_device* device, const unsigned char* data, size_t length)
    {
        std::unique_lock lock(m_mutex);
        Handle* h = handle(device, "write");
        if (!h)
            return -1;
        stall(lock, m_writeStall, "write", device);
        // Tested after the stall, so a script can stall a write, unplug the node meanwhile and
        // have that write fail with ENODEV.
        if (!present(h->node)) {
            log("write handle=%lu failed: gone", id(device));
            errno = ENODEV;
            return -1;
        }
        // The log shows the data as unseparated hex pairs: the bytes 0 and 31 appear as 001f.
        std::string bytes;
        char hex[4];
        for (size_t i = 0; i < length; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", data[i]);
            bytes += hex;
        }
        log("write handle=%lu %s %s", id(device), h->node.c_str(), bytes.c_str());
        return static_cast<int>(length);
    }

    int eventFd() const { return m_eventPipe[0]; }
    bool nextEvent(Event& out)
    {
        char byte;
        // Each announced event puts one byte in the pipe, so the descriptor stays readable while
        // further events wait and a caller may take one per wake-up.
        if (::read(m_eventPipe[0], &byte, 1) != 1)
            return false;
        std::lock_guard lock(m_mutex);
        if (m_events.empty())
            return false;
        out = m_events.front();
        m_events.pop_front();
        return true;
    }

private:
    // A pending stall is taken by the call that comes first; it blocks, as a device that
    // stopped answering would, without holding the stand-in's lock.
    bool stall(std::unique_lock<std::mutex>& lock, int& pending, const char* what,
               hid_device* device)
    {
        // Reading and clearing in one step under the lock gives the stall to a single call, even
        // when several threads read or write.
        const int ms = std::exchange(pending, 0);
        if (ms <= 0)
            return false;
        log("%s handle=%lu stalls %d ms", what, id(device), ms);
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        lock.lock();
        log("%s handle=%lu stall over", what, id(device));
        return true;
    }
    static unsigned long id(hid_device* device) { return reinterpret_cast<std::uintptr_t>(device); }
    // For callers that already hold m_mutex; taking it again here would deadlock, since std::mutex
    // is not recursive.
    bool present(const std::string& node) const
    {
        return std::any_of(m_present.begin(), m_present.end(),
                           [&](const Interface& i) { return i.node == node; });
    }
    // Gate for close, read and write: looks the handle up, and counts and logs a use of one that
    // was never opened or is already closed. The caller has to hold m_mutex and turn nullptr into
    // its own failure result.
    Handle* handle(hid_device* device, const char* operation)
    {
        const auto it = m_handles.find(id(device));
        if (it == m_handles.end() || !it->second.open) {
            ++m_violations;
            log("VIOLATION %s on a handle that is not open (%lu)", operation, id(device));
            return nullptr;
        }
        return &it->second;
    }
    // Called with m_mutex held. A reader woken by the byte then waits for the lock in nextEvent(),
    // and by the time it gets it the event is in the queue.
    void announce(const char* action, const Interface& iface)
    {
        m_events.push_back({action, iface});
        const char byte = 1;
        if (::write(m_eventPipe[1], &byte, 1) != 1)
            log("event pipe full");
    }
    void command(const std::string& line)
    {
        std::stringstream in(line);
        // Splitting at white space means the argument can't contain blanks; a plug description has
        // to be written without spaces after its commas.
        std::string verb, argument;
        in >> verb >> argument;
        std::lock_guard lock(m_mutex);
        log("command %s", line.c_str());
        Interface iface;
        // A plug line that can't be parsed, an unplug of an unknown node or an unknown verb
        // changes nothing, but is still logged.
        if (verb == "plug" && parseInterface(argument, iface)) {
            m_present.push_back(iface);
            announce("add", iface);
        } else if (verb == "unplug") {
            const auto it = std::find_if(m_present.begin(), m_present.end(),
                                         [&](const Interface& i) { return i.node == argument; });
            if (it != m_present.end()) {
                iface = *it;
                m_present.erase(it);
                announce("remove", iface);
            }
        } else if (verb == "stall-read") {
            // Replaces a stall that has not been taken yet rather than adding to it, whereas
            // reports add up. A read already waiting is not affected, because the stall is looked
            // at only on entry.
            m_readStall = std::atoi(argument.c_str());
        } else if (verb == "stall-write") {
            m_writeStall = std::atoi(argument.c_str());
        } else if (verb == "report") {
            ++m_reports;
        }
        // Wakes waiting reads, which is how a report or an unplug takes effect before their time
        // runs out.
        m_changed.notify_all();
    }
    void readControl(const std::string& path)
    {
        // When the last writer closes the FIFO, fgets() reports the end, and the loop opens it
        // again to wait for the next one. So a script can send each command with a separate write.
        // The path has to be a FIFO: a regular file would not block and its commands would be
        // repeated endlessly.
        for (;;) {
            FILE* fifo = std::fopen(path.c_str(), "r"); // blocks until a writer opens it
            if (!fifo)
                return;
            char line[512];
            while (std::fgets(line, sizeof line, fifo)) {
                line[std::strcspn(line, "\r\n")] = '\0';
                if (line[0])
                    command(line);
            }
            std::fclose(fifo);
        }
    }

    // Guards the present list, the handles, the event queue, the pending stalls and the counters,
    // which the program's threads and the control thread share.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Interface> m_present;
    std::map<std::uintptr_t, Handle> m_handles;
    std::uintptr_t m_nextHandle = 0x100;
    std::deque<Event> m_events;
    int m_eventPipe[2] = {-1, -1};
    int m_readStall = 0;
    int m_writeStall = 0;
    int m_reports = 0;
    int m_violations = 0;
    FILE* m_log = nullptr;
};

Standin& theStandin()
{
    // Built by the first call from any thread, with construction guarded by the language, and
    // destroyed at exit, when the summary is logged.
    static Standin standin;
    return standin;
}

// A udev device of the stand-in: a hidraw node with its USB interface and USB device.
struct FakeDevice
{
    std::string syspath, devnode, action, subsystem, devtype;
    std::map<std::string, std::string> attributes;
    FakeDevice* usbInterface = nullptr;
    FakeDevice* usbDevice = nullptr;
    // A hidraw device owns its two USB parents. Theirs are null, so the deletion ends one level
    // down.
    ~FakeDevice()
    {
        delete usbInterface;
        delete usbDevice;
    }
};

// Returns a new device that the caller has to release through udev_device_unref(). A negative
// interface number leaves both parents null, as for a device that is not on USB.
FakeDevice* makeDevice(const Interface& i, const std::string& action)
{
    auto* d = new FakeDevice{i.syspath(), i.node, action, "hidraw", "", {}};
    if (i.number >= 0) {
        char hex[8];
        // For parent usb-a and interface 1 the paths are /sys/standin/usb-a:1.1 for the interface
        // and /sys/standin/usb-a for the device. Interfaces with the same parent text thus share a
        // device path, which lets a program group them.
        d->usbInterface =
            new FakeDevice{"/sys/standin/" + i.parent + ":1." + std::to_string(i.number),
                           "",
                           "",
                           "usb",
                           "usb_interface",
                           {}};
        // The attributes are text as in sysfs: two hex digits for the interface number, four for
        // each ID, so 1 becomes "01" and 0x712 becomes "0712".
        std::snprintf(hex, sizeof hex, "%02x", i.number);
        d->usbInterface->attributes["bInterfaceNumber"] = hex;
        d->usbDevice = new FakeDevice{"/sys/standin/" + i.parent, "", "", "usb", "usb_device", {}};
        std::snprintf(hex, sizeof hex, "%04x", i.vid);
        d->usbDevice->attributes["idVendor"] = hex;
        std::snprintf(hex, sizeof hex, "%04x", i.pid);
        d->usbDevice->attributes["idProduct"] = hex;
    }
    return d;
}

struct FakeList
{
    std::string name;
    FakeList* next = nullptr;
};

struct FakeEnumerate
{
    std::vector<FakeList> entries;
};

// Only the addresses of these two are used, as non-null handles for the context and the monitor.
// They own nothing, so their unref functions have nothing to free.
int g_udev;
int g_monitor;

} // namespace

extern "C" {

int hid_init(void)
{
    theStandin();
    return 0;
}
int hid_exit(void)
{
    return 0;
}

// Ignores the vendor and product filter and lists each interface present, in the order plugged.
// The tail pointer addresses the link to fill next, so the first entry needs no special case.
hid_device_info* hid_enumerate(unsigned short, unsigned short)
{
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (const Interface& i : theStandin().present()) {
        // Zeroed memory makes the strings not set here null and ends the list after the last
        // entry. calloc() and strdup() pair with the free() calls in hid_free_enumeration().
        auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
        info->path = strdup(i.node.c_str());
        info->vendor_id = static_cast<unsigned short>(i.vid);
        info->product_id = static_cast<unsigned short>(i.pid);
        info->interface_number = i.number;
        *tail = info;
        tail = &info->next;
    }
    return head;
}

void hid_free_enumeration(hid_device_info* devices)
{
    while (devices) {
        hid_device_info* next = devices->next;
        std::free(devices->path);
        std::free(devices);
        devices = next;
    }
}

hid_device* hid_open_path(const char* path)
{
    return theStandin().open(path);
}
int hid_read_timeout(hid_device* device, unsigned char* data, size_t length, int ms)
{
    return theStandin().read(device, data, length, ms);
}
int hid_write(hid_device* device, const unsigned char* data, size_t length)
{
    return theStandin().write(device, data, length);
}
void hid_close(hid_device* device)
{
    theStandin().close(device);
}
const wchar_t* hid_error(hid_device*)
{
    return L"no such interface in the stand-in";
}

udev* udev_new(void)
{
    theStandin();
    return reinterpret_cast<udev*>(&g_udev);
}
udev* udev_unref(udev*)
{
    return nullptr;
}

udev_monitor* udev_monitor_new_from_netlink(udev*, const char*)
{
    return reinterpret_cast<udev_monitor*>(&g_monitor);
}
int udev_monitor_filter_add_match_subsystem_devtype(udev_monitor*, const char*, const char*)
{
    return 0;
}
int udev_monitor_enable_receiving(udev_monitor*)
{
    return 0;
}
int udev_monitor_get_fd(udev_monitor*)
{
    return theStandin().eventFd();
}
udev_monitor* udev_monitor_unref(udev_monitor*)
{
    return nullptr;
}
// Returns a new device with its action set, or nullptr when no event waits. It doesn't block, so a
// program is expected to poll the descriptor first.
udev_device* udev_monitor_receive_device(udev_monitor*)
{
    Event event;
    if (!theStandin().nextEvent(event))
        return nullptr;
    theStandin().log("udev %s %s", event.action.c_str(), event.iface.node.c_str());
    return reinterpret_cast<udev_device*>(makeDevice(event.iface, event.action));
}

udev_enumerate* udev_enumerate_new(udev*)
{
    return reinterpret_cast<udev_enumerate*>(new FakeEnumerate);
}
int udev_enumerate_add_match_subsystem(udev_enumerate*, const char*)
{
    return 0;
}
int udev_enumerate_scan_devices(udev_enumerate* enumerate)
{
    auto* e = reinterpret_cast<FakeEnumerate*>(enumerate);
    const std::vector<Interface> present = theStandin().present();
    // Sized before the links are made: the entries point into this vector, and growing it later
    // would move them. The list is a snapshot, so an interface plugged afterwards appears only in
    // a new scan.
    e->entries.resize(present.size());
    for (std::size_t i = 0; i < present.size(); ++i) {
        e->entries[i].name = present[i].syspath();
        e->entries[i].next = i + 1 < present.size() ? &e->entries[i + 1] : nullptr;
    }
    return 0;
}
udev_list_entry* udev_enumerate_get_list_entry(udev_enumerate* enumerate)
{
    auto* e = reinterpret_cast<FakeEnumerate*>(enumerate);
    // The entries and their names belong to the enumeration and are valid until it is released or
    // scanned again.
    return e->entries.empty() ? nullptr : reinterpret_cast<udev_list_entry*>(&e->entries[0]);
}
udev_list_entry* udev_list_entry_get_next(udev_list_entry* entry)
{
    return reinterpret_cast<udev_list_entry*>(reinterpret_cast<FakeList*>(entry)->next);
}
const char* udev_list_entry_get_name(udev_list_entry* entry)
{
    return reinterpret_cast<FakeList*>(entry)->name.c_str();
}
udev_enumerate* udev_enumerate_unref(udev_enumerate* enumerate)
{
    delete reinterpret_cast<FakeEnumerate*>(enumerate);
    return nullptr;
}

udev_device* udev_device_new_from_syspath(udev*, const char* syspath)
{
    Interface i;
    // An interface unplugged between the scan and this call is no longer found, so the caller gets
    // nullptr for a path it has just listed.
    if (!theStandin().find(syspath, true, i))
        return nullptr;
    return reinterpret_cast<udev_device*>(makeDevice(i, ""));
}
udev_device* udev_device_new_from_subsystem_sysname(udev*, const char*, const char* sysname)
{
    Interface i;
    // Rebuilds the node from the name: "hidraw-a" is looked up as "/dev/hidraw-a", so only nodes
    // directly under /dev can be found this way.
    if (!theStandin().find(std::string("/dev/") + sysname, false, i))
        return nullptr;
    return reinterpret_cast<udev_device*>(makeDevice(i, ""));
}
udev_device* udev_device_unref(udev_device* device)
{
    delete reinterpret_cast<FakeDevice*>(device);
    return nullptr;
}
// The parent is lent, as in libudev: it is freed with the child and must not be released
// separately. Any type other than "usb_device", null included, yields the interface.
udev_device* udev_device_get_parent_with_subsystem_devtype(udev_device* device, const char*,
                                                           const char* devtype)
{
    auto* d = reinterpret_cast<FakeDevice*>(device);
    const bool wantsDevice = devtype && std::strcmp(devtype, "usb_device") == 0;
    return reinterpret_cast<udev_device*>(wantsDevice ? d->usbDevice : d->usbInterface);
}
const char* udev_device_get_action(udev_device* device)
{
    const auto* d = reinterpret_cast<FakeDevice*>(device);
    // Only devices received from the monitor carry an action; one looked up by path or name has an
    // empty string, which is reported as null.
    return d->action.empty() ? nullptr : d->action.c_str();
}
const char* udev_device_get_syspath(udev_device* device)
{
    return reinterpret_cast<FakeDevice*>(device)->syspath.c_str();
}
const char* udev_device_get_devnode(udev_device* device)
{
    const auto* d = reinterpret_cast<FakeDevice*>(device);
    return d->devnode.empty() ? nullptr : d->devnode.c_str();
}
const char* udev_device_get_sysattr_value(udev_device* device, const char* name)
{
    const auto* d = reinterpret_cast<FakeDevice*>(device);
    const auto it = d->attributes.find(name);
    return it == d->attributes.end() ? nullptr : it->second.c_str();
}

} // extern "C"
