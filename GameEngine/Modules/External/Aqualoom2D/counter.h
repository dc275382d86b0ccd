// Shows the number of particles (of the one system, or of all) in a text mesh, twice a second.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/UI/TextMesh.h"

class AQManager;

class counter final : public Engine::ScriptBehaviour {
 public:
  Engine::Handle<Engine::TextMesh> txt;
  Engine::Handle<AQManager> aqman;

  int Count() const;

 protected:
  void Start() override;

 private:
  Engine::Routine Show();
};
LUMEKO_REFLECTABLE(counter);
