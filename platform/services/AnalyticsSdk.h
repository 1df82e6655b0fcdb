#pragma once
#include <string>

#include "platform/content/FieldTraits.h"

namespace wy {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
WY_ENUM(ProgressionStatus, Undefined, Start, Complete, Fail)

// The game-analytics SDK: design and progression events, accepted once it is initialised.
class AnalyticsSdk {
public:
    static void Initialize();
    static bool IsInitialized();
    static void NewDesignEvent(const std::string& eventId);
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression1,
                                    const std::string& progression2);

private:
    friend class Services;
    static void Reset();
};

const char* ProgressionStatusName(ProgressionStatus status);

}  // namespace wy
