// SPDX-License-Identifier: MIT
#pragma once

#include <QCoreApplication>

namespace tessarom::test {

// An application for a gtest case that needs an event loop (socket notifiers, file watches,
// QSignalSpy::wait); it lives as long as the case's scope.
class EventLoopApp
{
public:
    EventLoopApp() : m_app(m_argc, m_argv) {}

private:
    int m_argc = 1;
    char m_name[5] = "test";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;
};

} // namespace tessarom::test
