#pragma once
// Everything game code and tools need from content: reflection, templates, loading and checking.
#include "platform/content/Assets.h"
#include "platform/content/CheckContent.h"
#include "platform/content/ContentError.h"
#include "platform/content/Generators.h"
#include "platform/content/Reflection.h"
#include "platform/content/Template.h"
