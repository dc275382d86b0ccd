// Registration of the particle types scripts reach under CS.Engine: ParticleSystem with its modules (views
// that write through to their system, so `local main = ps.main; main.duration = 2` changes the system),
// MinMaxCurve, MinMaxGradient, Gradient, bursts, the enums and ParticleSystemRenderer.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Particles/ParticleSystem.h"

namespace Engine {

// A module of one system as scripts hold it: a reference to the system, not a copy of its settings.
template <int Kind>
struct ParticleModuleView {
  Handle<ParticleSystem> system;
};
using MainModuleView = ParticleModuleView<0>;
using EmissionModuleView = ParticleModuleView<1>;
using ShapeModuleView = ParticleModuleView<2>;
using ColorOverLifetimeModuleView = ParticleModuleView<3>;
using SizeOverLifetimeModuleView = ParticleModuleView<4>;
using TextureSheetAnimationModuleView = ParticleModuleView<5>;

// Once per process (registers the render bindings first).
void RegisterParticlesBindings();

}  // namespace Engine

LUMEKO_LUA_VALUE_TYPE(Engine::MinMaxCurve);
LUMEKO_LUA_VALUE_TYPE(Engine::MinMaxGradient);
LUMEKO_LUA_VALUE_TYPE(Engine::Gradient);
LUMEKO_LUA_VALUE_TYPE(Engine::GradientColorKey);
LUMEKO_LUA_VALUE_TYPE(Engine::GradientAlphaKey);
LUMEKO_LUA_VALUE_TYPE(Engine::ParticleSystemBurst);
LUMEKO_LUA_VALUE_TYPE(Engine::MainModuleView);
LUMEKO_LUA_VALUE_TYPE(Engine::EmissionModuleView);
LUMEKO_LUA_VALUE_TYPE(Engine::ShapeModuleView);
LUMEKO_LUA_VALUE_TYPE(Engine::ColorOverLifetimeModuleView);
LUMEKO_LUA_VALUE_TYPE(Engine::SizeOverLifetimeModuleView);
LUMEKO_LUA_VALUE_TYPE(Engine::TextureSheetAnimationModuleView);
