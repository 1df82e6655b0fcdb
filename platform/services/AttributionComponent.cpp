#include "platform/services/AttributionComponent.h"
