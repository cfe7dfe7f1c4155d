// The network-adapter part of the computer id (framework/core/ComputerId.h).
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

#include "framework/core/ComputerId.h"

bool ReadFirstAdapterAddress(uint8_t out[8], int32_t* length) {
    if (out == nullptr || length == nullptr) return false;
    *length = 0;
    ULONG size = 0;
    std::vector<unsigned char> buffer;
    DWORD result = GetAdaptersInfo(nullptr, &size);
    // The list can grow between the sizing call and the real one: retry a few
    // times with the size the system asks for.
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        if (size == 0) return false;
        buffer.assign(size, 0);
        result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS || buffer.empty()) return false;
    const IP_ADAPTER_INFO* first = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data());
    UINT count = first->AddressLength;
    if (count == 0) return false;
    if (count > 8) count = 8;
    std::memcpy(out, first->Address, count);
    *length = static_cast<int32_t>(count);
    return true;
}
