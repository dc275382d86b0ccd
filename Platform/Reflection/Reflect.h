// Everything a module needs to register its types and to use the registry.
#pragma once

#include "Platform/Reflection/MemberInfo.h"
#include "Platform/Reflection/ReflectionError.h"
#include "Platform/Reflection/Registry.h"
#include "Platform/Reflection/Type.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/Reflection/TypeOf.h"
#include "Platform/Reflection/Value.h"
