// NoFilePrivileges: permission bits bind this thread as they bind a user. Root's overrides of them
// (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER) are out of the thread's effective set while this lives, so a
// read-only file or folder is read-only to the test when it runs as root too; elsewhere this changes nothing.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vorntest {

class NoFilePrivileges
{
public:
    NoFilePrivileges()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_header.pid = 0;
        if (::syscall(SYS_capget, &m_header, m_old) != 0)
            return;
        __user_cap_data_struct lower[2] = {m_old[0], m_old[1]};
        lower[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        m_dropped = ::syscall(SYS_capset, &m_header, lower) == 0;
    }
    ~NoFilePrivileges()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_old);
    }
    NoFilePrivileges(const NoFilePrivileges &) = delete;
    NoFilePrivileges &operator=(const NoFilePrivileges &) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_old[2]{};
    bool m_dropped = false;
};

} // namespace vorntest
