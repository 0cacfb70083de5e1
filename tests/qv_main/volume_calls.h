// The flash volumes' commands among the tool stand-ins' calls.
#pragma once

#include <string>
#include <vector>

namespace volume_test
{

// The attach, create and mount lines of the calls, in order.
inline std::vector<std::string> volume_calls(const std::vector<std::string>& calls)
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("ubi", 0) == 0 || c.rfind("mount -t ubifs", 0) == 0)
            out.push_back(c);
    return out;
}

// What a flash of 15 partitions issues, with the paths under root.
inline std::vector<std::string> both_volumes(const std::string& root)
{
    return {
        "ubiattach " + root + "/dev/ubi_ctrl -m 12",
        "ubimkvol " + root + "/dev/ubi1 -N factory -m",
        "mount -t ubifs " + root + "/dev/ubi1_0 " + root + "/mnt/factory",
        "ubiattach " + root + "/dev/ubi_ctrl -m 13",
        "ubimkvol " + root + "/dev/ubi2 -N emb -m",
        "mount -t ubifs " + root + "/dev/ubi2_0 " + root + "/mnt/emb",
    };
}

}  // namespace volume_test
