#pragma once

// Runs a test body as an ordinary user. File permissions do not bind root,
// and CI runs as root: there the body runs in a child process that gives up
// root for the "nobody" user first, so a permission test runs everywhere
// instead of being skipped. The child's failures are printed by the child
// and fail the test in the parent.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iostream>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

// The system's unprivileged account; 65534 where it has no entry.
inline void nobodyIds(uid_t& uid, gid_t& gid)
{
    const passwd* entry = ::getpwnam("nobody");
    uid = entry ? entry->pw_uid : 65534;
    gid = entry ? entry->pw_gid : 65534;
}

// In the child: drops root for good, then runs the body. Exit code 0 when
// every assertion held, 1 on a failed assertion, 2 when root could not be
// given up, 3 on an exception.
[[noreturn]] inline void runInChild(const std::function<void()>& body)
{
    uid_t uid = 0;
    gid_t gid = 0;
    nobodyIds(uid, gid);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::setuid(0) == 0) {
        std::fprintf(stderr, "cannot become user %u: %s\n", static_cast<unsigned>(uid), std::strerror(errno));
        std::_Exit(2);
    }
    int code = 0;
    try {
        body();
        code = ::testing::Test::HasFailure() ? 1 : 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "exception as user %u: %s\n", static_cast<unsigned>(uid), error.what());
        code = 3;
    }
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace unprivileged

inline void runAsUnprivilegedUser(const std::function<void()>& body)
{
    if (::geteuid() != 0) {
        body();
        return;
    }
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1) << "fork: " << std::strerror(errno);
    if (child == 0)
        unprivileged::runInChild(body);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child) << std::strerror(errno);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (its messages are above)";
}
