/*
 * Carries a signal from its handler into the Qt event loop: onSignal writes one byte to a
 * nonblocking pipe, the notifier on the other end calls drain, and drain emits received. The pipe
 * and the saved handlers are globals, so two QuitSignals must not be alive at once.
 */
#include "QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>

namespace config {
namespace {

// The handler may only write to a pipe; the GUI thread reads the other end.
int g_pipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT};
struct sigaction g_previous[2];

void onSignal(int) {
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::drain);
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

QuitSignals::~QuitSignals() {
    if (m_notifier == nullptr) return;
    // The old handlers go back first, so that onSignal cannot write to a closed pipe.
    for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::drain() {
    char bytes[16];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {}
    emit received();
}

}  // namespace config
