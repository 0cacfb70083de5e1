// Any bytes as a driver's scan results (first byte: the extensions version
// it was built with), stored as records and sorted for the list: every
// name kept is terminated, not empty, and listed once.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libs/wifi/iwlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    constexpr int k_cells = 50;
    std::vector<char> stream(data + 1, data + size);
    _ssid_n cells[k_cells] = {};
    const int n = store_scan_results(stream.data(), static_cast<int>(stream.size()), data[0], cells, k_cells);
    if (n < 0 || n > k_cells)
        abort();
    _ssid_n list[k_cells] = {};
    const int kept = static_cast<unsigned char>(sort_and_filter(cells, static_cast<char>(n), list, k_cells));
    for (int i = 0; i < kept; i++) {
        if (memchr(list[i].ssid, 0, sizeof(list[i].ssid)) == nullptr || list[i].ssid[0] == 0)
            abort();
        for (int j = 0; j < i; j++)
            if (strcmp(list[i].ssid, list[j].ssid) == 0)
                abort();
    }
    return 0;
}
