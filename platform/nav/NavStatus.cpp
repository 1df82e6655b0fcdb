/*
 * Puts a Detour status word into text: the overall outcome first, then the names of the detail
 * bits set in it.
 */
#include "platform/nav/NavStatus.h"

#include <DetourStatus.h>

namespace wy {

std::string DescribeNavStatus(unsigned int status) {
    // Several bits can be set at once and are listed in table order, so a search cut short may
    // read "success (out of search nodes, partial result)".
    static constexpr std::pair<unsigned int, const char*> kDetails[] = {
        {DT_WRONG_MAGIC, "wrong data magic"},
        {DT_WRONG_VERSION, "wrong data version"},
        {DT_OUT_OF_MEMORY, "out of memory"},
        {DT_INVALID_PARAM, "invalid parameter"},
        {DT_BUFFER_TOO_SMALL, "result buffer too small"},
        {DT_OUT_OF_NODES, "out of search nodes"},
        {DT_PARTIAL_RESULT, "partial result"},
        {DT_ALREADY_OCCUPIED, "tile slot already occupied"},
    };
    std::string text = dtStatusFailed(status)       ? "failure"
                       : dtStatusInProgress(status) ? "in progress"
                                                    : "success";
    std::string details;
    for (auto [bit, name] : kDetails) {
        if (!dtStatusDetail(status, bit)) continue;
        if (!details.empty()) details += ", ";
        details += name;
    }
    // Without a known detail bit the outcome stands alone, with no brackets.
    return details.empty() ? text : text + " (" + details + ")";
}

}  // namespace wy
