// Built on its own so the component registers for content even when no code includes its header.
#include "platform/ui/UIText.h"
