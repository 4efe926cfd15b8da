// SPDX-License-Identifier: MIT
#include "cli/devicescommand.h"
#include "simulatedhid.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace tessarom;
using namespace tessarom::test;

namespace {

// Runs the devices listing against simulated HID interfaces and compares its status and its two
// output streams with fixed text. A test plugs interfaces into a SimulatedHid, may make some opens
// fail, and passes it to listWith(), which catches the output in temporary files and hands it back
// as a Listing. contents() reads such a file from its start, since the position stands at the end
// after writing. The tests keep their own pointer to the simulated HID, so they can ask after the
// run whether a handle was left open.
std::string contents(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char chunk[256];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, file))
        text.append(chunk, n);
    return text;
}

struct Listing
{
    int status;
    std::string out;
    std::string err;
};

// Calls the command in this process, not as a program. The backend is built here and is gone when
// the result is returned, so a test that counts handles afterwards sees what outlasted it.
Listing listWith(const std::shared_ptr<SimulatedHid>& hid, bool json = false)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    cli::CliIo io;
    io.out = out;
    io.err = err;
    SimulatedBackend backend(hid);
    // The members of a braced list are initialised from left to right, so the command has written
    // before contents() reads the files. As arguments of an ordinary function call the order would
    // be open, and the texts could be read while still empty.
    Listing run{cli::DevicesCommand::listProgrammers(backend, io, json), contents(out),
                contents(err)};
    // A file from tmpfile() is removed when it is closed, so its text must have been copied before
    // this.
    std::fclose(out);
    std::fclose(err);
    return run;
}

TEST(DevicesCommand, NoProgrammerIsADiagnosisNotAFailure)
{
    auto hid = std::make_shared<SimulatedHid>();
    hid->plug({"/dev/hidraw0", 0x046D, 0xC52B, 0, ""});
    hid->plug({"/dev/hidraw1", 0x0712, 0x00A1, 1, ""}); // same vendor, other product
    const Listing run = listWith(hid);
    EXPECT_EQ(run.status, 0);
    // Both interfaces count as other ones: the first has another vendor, the second shares the
    // vendor and differs in the product, 00A1 against 00A0.
    EXPECT_EQ(run.out,
              "no programmer found (vendor 0712, product 00a0)\nother HID interfaces: 2\n");
    EXPECT_EQ(run.err, "");
}

TEST(DevicesCommand, ListsEachInterfaceAndWhetherItOpens)
{
    auto hid = std::make_shared<SimulatedHid>();
    hid->plug({"/dev/hidraw2", 0x0712, 0x00A0, 0, ""});
    hid->plug({"/dev/hidraw3", 0x0712, 0x00A0, 1, ""});
    hid->plug({"/dev/hidraw4", 0x046D, 0xC52B, 0, ""});
    hid->failOpens("/dev/hidraw3", 0);
    const Listing run = listWith(hid);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "/dev/hidraw2 interface 0: can be opened\n"
              "/dev/hidraw3 interface 1: cannot be opened; permission denied? see the udev "
              "rule in docs/device.md\n"
              "other HID interfaces: 1\n");
    // The note goes to the error stream and the status stays 0, so the listing on the output
    // stream remains the exact text above.
    EXPECT_NE(run.err.find("more than one programmer"), std::string::npos);
    EXPECT_EQ(hid->openHandles(), 0);
}

// The note about more than one programmer counts USB devices, as the window does: the
// interfaces of one device are one programmer, however many it has.
TEST(DevicesCommand, NotesMoreThanOneProgrammerOnlyForTwoDevices)
{
    const struct
    {
        const char* name;
        std::vector<HidInterfaceInfo> interfaces;
        bool noted;
    } cases[] = {
        {"one programmer, two interfaces",
         {{"/dev/hidraw2", 0x0712, 0x00A0, 0, "/sys/devices/usb1/1-1"},
          {"/dev/hidraw3", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-1"}},
         false},
        {"one programmer, one of its interfaces cannot be opened",
         {{"/dev/hidraw2", 0x0712, 0x00A0, 0, "/sys/devices/usb1/1-1"},
          {"/dev/hidraw9", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-1"}},
         false},
        {"two programmers",
         {{"/dev/hidraw2", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-1"},
          {"/dev/hidraw3", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-4"}},
         true},
        {"two programmers of two interfaces each",
         {{"/dev/hidraw2", 0x0712, 0x00A0, 0, "/sys/devices/usb1/1-1"},
          {"/dev/hidraw3", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-1"},
          {"/dev/hidraw4", 0x0712, 0x00A0, 0, "/sys/devices/usb1/1-4"},
          {"/dev/hidraw5", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-4"}},
         true},
        {"one programmer beside another device on the same hub",
         {{"/dev/hidraw2", 0x0712, 0x00A0, 1, "/sys/devices/usb1/1-1"},
          {"/dev/hidraw3", 0x046D, 0xC52B, 0, "/sys/devices/usb1/1-1"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hid = std::make_shared<SimulatedHid>();
        for (const HidInterfaceInfo& info : c.interfaces)
            hid->plug(info);
        // Set in each case, but a single row plugs /dev/hidraw9; in the others the call names a
        // path that is not there.
        hid->failOpens("/dev/hidraw9", 0);
        const Listing run = listWith(hid);
        EXPECT_EQ(run.status, 0);
        // Compared as two booleans, so a missing note and a note too many both fail.
        EXPECT_EQ(run.err.find("more than one programmer") != std::string::npos, c.noted)
            << run.err;
        EXPECT_EQ(hid->openHandles(), 0);
    }
}

TEST(DevicesCommand, JsonNamesPathInterfaceAndWhetherItOpens)
{
    auto hid = std::make_shared<SimulatedHid>();
    hid->plug({"/dev/hidraw2", 0x0712, 0x00A0, 0, ""});
    // The quote in the path has to come out escaped, or the JSON string would end early.
    hid->plug({"/dev/hid\"raw3", 0x0712, 0x00A0, 1, ""});
    // An interface number of -1 is written as null, not as a number.
    hid->plug({"/dev/hidraw5", 0x0712, 0x00A0, -1, ""});
    hid->plug({"/dev/hidraw4", 0x046D, 0xC52B, 0, ""});
    hid->failOpens("/dev/hid\"raw3", 0);
    const Listing run = listWith(hid, true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "{\n"
                       "  \"programmers\": [\n"
                       "    {\"path\": \"/dev/hidraw2\", \"interface\": 0, \"canOpen\": true, "
                       "\"error\": null},\n"
                       "    {\"path\": \"/dev/hid\\\"raw3\", \"interface\": 1, \"canOpen\": false, "
                       "\"error\": null},\n"
                       "    {\"path\": \"/dev/hidraw5\", \"interface\": null, \"canOpen\": true, "
                       "\"error\": null}\n"
                       "  ],\n"
                       "  \"otherInterfaces\": 1\n"
                       "}\n");
    EXPECT_EQ(hid->openHandles(), 0);
}

TEST(DevicesCommand, JsonWithoutProgrammers)
{
    auto hid = std::make_shared<SimulatedHid>();
    hid->plug({"/dev/hidraw0", 0x046D, 0xC52B, 0, ""});
    const Listing run = listWith(hid, true);
    // With no programmer the list is an empty array, not null or left out, so a reader can loop
    // over it unchecked.
    EXPECT_EQ(run.out, "{\n  \"programmers\": [],\n  \"otherInterfaces\": 1\n}\n");
}

} // namespace
