// The manager on which code that is not a component starts its frame routines.
#pragma once

#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"

namespace Lumeko::Framework::Base::Tools {

class CoroutineTool : public Singleton::MonoSingleton<CoroutineTool> {};

}  // namespace Lumeko::Framework::Base::Tools
