#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "app.h"

namespace {

// A standard stream closed by the parent is reopened on /dev/null, so that the first file the
// process opens never becomes its standard output by accident.
void reopen_closed_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    }
}

}  // namespace

int main() {
    reopen_closed_standard_streams();
    std::signal(SIGPIPE, SIG_IGN);  // a peer that hangs up is an error value, not a signal
    pthread_setname_np(pthread_self(), "main");  // the kernel keeps a guard page below its stack
    tarvo::run();
    return 0;
}
