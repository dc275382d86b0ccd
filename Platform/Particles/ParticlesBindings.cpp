// Members scripts use on particle systems, their modules and values, and their renderer.
#include "Platform/Particles/ParticlesBindings.h"

#include <mutex>
#include <stdexcept>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/Particles/ParticleSystemRenderer.h"
#include "Platform/Render/RenderBindings.h"

namespace Engine {

namespace {

// Turns a module view into the live system behind it. The kind is deduced from the argument, so
// this one helper serves each view type, and the property lambdas below go through it on every
// read and write. The reference is meant for the current call only; keeping it would bypass the
// check for a destroyed system.
template <int Kind>
ParticleSystem& Of(const ParticleModuleView<Kind>& v) {
  ParticleSystem* s = v.system.Get();
  // A script can hold a module view longer than the system lives. Throwing here turns such a use
  // into an error with a message instead of a null dereference.
  if (!s) throw std::runtime_error("the particle system of this module was destroyed");
  return *s;
}

}  // namespace

// Binds enums first, then the value types, the module views, and last the two components that use
// them. Module settings are reached through views, which name a system rather than hold settings,
// so a script that stores `main` in a variable still changes the real system. A new setting needs
// its own property on the matching view before scripts can use it.
void RegisterParticlesBindings() {
  static std::once_flag once;
  // Later calls do nothing, and a call from another thread waits until the first has finished. If
  // a binding throws, the flag stays unset and the next call starts again from the top.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // ParticleSystemRenderer, bound at the end, names Engine::Renderer as its base, so the render
    // bindings are registered ahead of it.
    Render::RegisterRenderBindings();
    Bind<ParticleSystemCurveMode>("Engine.ParticleSystemCurveMode")
        .Value("Constant", ParticleSystemCurveMode::Constant)
        .Value("Curve", ParticleSystemCurveMode::Curve)
        .Value("TwoCurves", ParticleSystemCurveMode::TwoCurves)
        .Value("TwoConstants", ParticleSystemCurveMode::TwoConstants);
    Bind<ParticleSystemGradientMode>("Engine.ParticleSystemGradientMode")
        .Value("Color", ParticleSystemGradientMode::Color)
        .Value("Gradient", ParticleSystemGradientMode::Gradient)
        .Value("TwoColors", ParticleSystemGradientMode::TwoColors)
        .Value("TwoGradients", ParticleSystemGradientMode::TwoGradients);
    Bind<ParticleSystemSimulationSpace>("Engine.ParticleSystemSimulationSpace")
        .Value("Local", ParticleSystemSimulationSpace::Local)
        .Value("World", ParticleSystemSimulationSpace::World);
    // Needed before ParticleSystem is bound, because Stop there has one of these values as a
    // default argument.
    Bind<ParticleSystemStopBehavior>("Engine.ParticleSystemStopBehavior")
        .Value("StopEmittingAndClear", ParticleSystemStopBehavior::StopEmittingAndClear)
        .Value("StopEmitting", ParticleSystemStopBehavior::StopEmitting);
    // The underlying numbers are not consecutive (4, 5, 10, 12), so each shape is listed by name.
    // A shape added to the enum needs a line here as well.
    Bind<ParticleSystemShapeType>("Engine.ParticleSystemShapeType")
        .Value("Cone", ParticleSystemShapeType::Cone)
        .Value("Box", ParticleSystemShapeType::Box)
        .Value("Circle", ParticleSystemShapeType::Circle)
        .Value("SingleSidedEdge", ParticleSystemShapeType::SingleSidedEdge);
    Bind<ParticleSystemAnimationType>("Engine.ParticleSystemAnimationType")
        .Value("WholeSheet", ParticleSystemAnimationType::WholeSheet)
        .Value("SingleRow", ParticleSystemAnimationType::SingleRow);
    Bind<ParticleSystemSortMode>("Engine.ParticleSystemSortMode")
        .Value("None", ParticleSystemSortMode::None)
        .Value("Distance", ParticleSystemSortMode::Distance)
        .Value("OldestInFront", ParticleSystemSortMode::OldestInFront)
        .Value("YoungestInFront", ParticleSystemSortMode::YoungestInFront);

    // Both key types are built by a factory that brace-initialises the struct, with the value
    // first and the time second.
    Bind<GradientColorKey>("Engine.GradientColorKey")
        .Factory([](Color c, float t) { return GradientColorKey{c, t}; })
        .Field("color", &GradientColorKey::color)
        .Field("time", &GradientColorKey::time);
    Bind<GradientAlphaKey>("Engine.GradientAlphaKey")
        .Factory([](float a, float t) { return GradientAlphaKey{a, t}; })
        .Field("alpha", &GradientAlphaKey::alpha)
        .Field("time", &GradientAlphaKey::time);
    // The key lists are given a getter and no setter; scripts replace them through SetKeys, which
    // takes both kinds together.
    Bind<Gradient>("Engine.Gradient")
        .Constructor<>()
        .Method("SetKeys", &Gradient::SetKeys)
        .Property("colorKeys", &Gradient::colorKeys)
        .Property("alphaKeys", &Gradient::alphaKeys)
        .Method("Evaluate", &Gradient::Evaluate);
    // One number makes a constant and two make a range. `constant` goes through SetConstant rather
    // than straight to a field, unlike the entries above it. The 1.0f after Evaluate is the
    // default for its last argument, which has to be repeated here because a member pointer does
    // not carry C++ default arguments.
    Bind<MinMaxCurve>("Engine.ParticleSystem.MinMaxCurve")
        .Constructor<float>()
        .Constructor<float, float>()
        .Field("mode", &MinMaxCurve::mode)
        .Field("constantMin", &MinMaxCurve::constantMin)
        .Field("constantMax", &MinMaxCurve::constantMax)
        .Field("curveMultiplier", &MinMaxCurve::curveMultiplier)
        .Property("constant", &MinMaxCurve::constant, &MinMaxCurve::SetConstant)
        .Method("Evaluate", &MinMaxCurve::Evaluate, 1.0f);
    // No constructor here takes two gradients, so a script gets that mode by setting `mode`,
    // `gradientMin` and `gradientMax` itself.
    Bind<MinMaxGradient>("Engine.ParticleSystem.MinMaxGradient")
        .Constructor<Color>()
        .Constructor<Color, Color>()
        .Constructor<Gradient>()
        .Field("mode", &MinMaxGradient::mode)
        .Field("colorMin", &MinMaxGradient::colorMin)
        .Field("colorMax", &MinMaxGradient::colorMax)
        .Field("gradientMin", &MinMaxGradient::gradientMin)
        .Field("gradientMax", &MinMaxGradient::gradientMax)
        .Property("color", &MinMaxGradient::color, &MinMaxGradient::SetColor)
        .Method("Evaluate", &MinMaxGradient::Evaluate, 1.0f);
    // The short form fills in one cycle, an interval of 0.01 and probability 1, the same as the
    // struct's own defaults, so the two places must be changed together. With the long form, (0,
    // 10, 3, 0.5) asks for 10 particles at 0, 0.5 and 1 second into the cycle. The plain number
    // for `count` converts to a constant curve; a range or another probability is set through the
    // fields afterwards.
    Bind<ParticleSystemBurst>("Engine.ParticleSystem.Burst")
        .Factory([](float time, float count) { return ParticleSystemBurst{time, count, 1, 0.01f, 1}; })
        .Factory([](float time, float count, int cycles, float interval) { return ParticleSystemBurst{time, count, cycles, interval, 1}; })
        .Field("time", &ParticleSystemBurst::time)
        .Field("count", &ParticleSystemBurst::count)
        .Field("cycleCount", &ParticleSystemBurst::cycleCount)
        .Field("repeatInterval", &ParticleSystemBurst::repeatInterval)
        .Field("probability", &ParticleSystemBurst::probability);

    // The getters return copies, since a lambda without a declared return type returns by value.
    // Changing a field of a fetched curve therefore leaves the system as it was until the curve is
    // assigned back: read `startSpeed`, change its `constantMax`, then set `startSpeed`. Plain
    // numbers and flags are written in one step. The start values are used when a particle is
    // emitted, so a new one does not alter particles already alive.
    Bind<MainModuleView>("Engine.ParticleSystem.MainModule")
        .Property("duration", [](const MainModuleView& v) { return Of(v).main.duration; }, [](MainModuleView& v, float x) { Of(v).main.duration = x; })
        .Property("loop", [](const MainModuleView& v) { return Of(v).main.loop; }, [](MainModuleView& v, bool x) { Of(v).main.loop = x; })
        .Property("playOnAwake", [](const MainModuleView& v) { return Of(v).main.playOnAwake; }, [](MainModuleView& v, bool x) { Of(v).main.playOnAwake = x; })
        .Property("startDelay", [](const MainModuleView& v) { return Of(v).main.startDelay; }, [](MainModuleView& v, MinMaxCurve x) { Of(v).main.startDelay = x; })
        .Property("startLifetime", [](const MainModuleView& v) { return Of(v).main.startLifetime; }, [](MainModuleView& v, MinMaxCurve x) { Of(v).main.startLifetime = x; })
        .Property("startSpeed", [](const MainModuleView& v) { return Of(v).main.startSpeed; }, [](MainModuleView& v, MinMaxCurve x) { Of(v).main.startSpeed = x; })
        .Property("startSize", [](const MainModuleView& v) { return Of(v).main.startSize; }, [](MainModuleView& v, MinMaxCurve x) { Of(v).main.startSize = x; })
        .Property("startRotation", [](const MainModuleView& v) { return Of(v).main.startRotation; }, [](MainModuleView& v, MinMaxCurve x) { Of(v).main.startRotation = x; })
        .Property("startColor", [](const MainModuleView& v) { return Of(v).main.startColor; }, [](MainModuleView& v, MinMaxGradient x) { Of(v).main.startColor = x; })
        .Property("gravityModifier", [](const MainModuleView& v) { return Of(v).main.gravityModifier; }, [](MainModuleView& v, MinMaxCurve x) { Of(v).main.gravityModifier = x; })
        .Property("simulationSpace", [](const MainModuleView& v) { return Of(v).main.simulationSpace; }, [](MainModuleView& v, ParticleSystemSimulationSpace x) { Of(v).main.simulationSpace = x; })
        .Property("simulationSpeed", [](const MainModuleView& v) { return Of(v).main.simulationSpeed; }, [](MainModuleView& v, float x) { Of(v).main.simulationSpeed = x; })
        .Property("maxParticles", [](const MainModuleView& v) { return Of(v).main.maxParticles; }, [](MainModuleView& v, int x) { Of(v).main.maxParticles = x; });
    // The simple settings only; the burst list needs methods with an index and is added to this
    // same class further down.
    Bind<EmissionModuleView>("Engine.ParticleSystem.EmissionModule")
        .Property("enabled", [](const EmissionModuleView& v) { return Of(v).emission.enabled; }, [](EmissionModuleView& v, bool x) { Of(v).emission.enabled = x; })
        .Property("rateOverTime", [](const EmissionModuleView& v) { return Of(v).emission.rateOverTime; }, [](EmissionModuleView& v, MinMaxCurve x) { Of(v).emission.rateOverTime = x; });
    // `position`, `rotation` and `scale` are also handed out as copies, so changing one component
    // means assigning the whole vector back.
    Bind<ShapeModuleView>("Engine.ParticleSystem.ShapeModule")
        .Property("enabled", [](const ShapeModuleView& v) { return Of(v).shape.enabled; }, [](ShapeModuleView& v, bool x) { Of(v).shape.enabled = x; })
        .Property("shapeType", [](const ShapeModuleView& v) { return Of(v).shape.shapeType; }, [](ShapeModuleView& v, ParticleSystemShapeType x) { Of(v).shape.shapeType = x; })
        .Property("radius", [](const ShapeModuleView& v) { return Of(v).shape.radius; }, [](ShapeModuleView& v, float x) { Of(v).shape.radius = x; })
        .Property("radiusThickness", [](const ShapeModuleView& v) { return Of(v).shape.radiusThickness; }, [](ShapeModuleView& v, float x) { Of(v).shape.radiusThickness = x; })
        .Property("angle", [](const ShapeModuleView& v) { return Of(v).shape.angle; }, [](ShapeModuleView& v, float x) { Of(v).shape.angle = x; })
        .Property("arc", [](const ShapeModuleView& v) { return Of(v).shape.arc; }, [](ShapeModuleView& v, float x) { Of(v).shape.arc = x; })
        .Property("position", [](const ShapeModuleView& v) { return Of(v).shape.position; }, [](ShapeModuleView& v, Vector3 x) { Of(v).shape.position = x; })
        .Property("rotation", [](const ShapeModuleView& v) { return Of(v).shape.rotation; }, [](ShapeModuleView& v, Vector3 x) { Of(v).shape.rotation = x; })
        .Property("scale", [](const ShapeModuleView& v) { return Of(v).shape.scale; }, [](ShapeModuleView& v, Vector3 x) { Of(v).shape.scale = x; });
    // A Particle stores its start colour and its own seed but nothing from this module, so a
    // change here shows on particles already alive the next time CurrentColor is asked.
    Bind<ColorOverLifetimeModuleView>("Engine.ParticleSystem.ColorOverLifetimeModule")
        .Property("enabled", [](const ColorOverLifetimeModuleView& v) { return Of(v).colorOverLifetime.enabled; }, [](ColorOverLifetimeModuleView& v, bool x) { Of(v).colorOverLifetime.enabled = x; })
        .Property("color", [](const ColorOverLifetimeModuleView& v) { return Of(v).colorOverLifetime.color; }, [](ColorOverLifetimeModuleView& v, MinMaxGradient x) { Of(v).colorOverLifetime.color = x; });
    // Like the colour module, this is applied when CurrentSize is asked and not at emission. Both
    // the renderer's quads and its bounds follow a change at once.
    Bind<SizeOverLifetimeModuleView>("Engine.ParticleSystem.SizeOverLifetimeModule")
        .Property("enabled", [](const SizeOverLifetimeModuleView& v) { return Of(v).sizeOverLifetime.enabled; }, [](SizeOverLifetimeModuleView& v, bool x) { Of(v).sizeOverLifetime.enabled = x; })
        .Property("size", [](const SizeOverLifetimeModuleView& v) { return Of(v).sizeOverLifetime.size; }, [](SizeOverLifetimeModuleView& v, MinMaxCurve x) { Of(v).sizeOverLifetime.size = x; });
    // The tile is likewise worked out on request, in CurrentTile, so switching the sheet layout
    // affects live particles too.
    Bind<TextureSheetAnimationModuleView>("Engine.ParticleSystem.TextureSheetAnimationModule")
        .Property("enabled", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.enabled; }, [](TextureSheetAnimationModuleView& v, bool x) { Of(v).textureSheetAnimation.enabled = x; })
        .Property("numTilesX", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.numTilesX; }, [](TextureSheetAnimationModuleView& v, int x) { Of(v).textureSheetAnimation.numTilesX = x; })
        .Property("numTilesY", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.numTilesY; }, [](TextureSheetAnimationModuleView& v, int x) { Of(v).textureSheetAnimation.numTilesY = x; })
        .Property("animation", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.animation; }, [](TextureSheetAnimationModuleView& v, ParticleSystemAnimationType x) { Of(v).textureSheetAnimation.animation = x; })
        .Property("rowIndex", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.rowIndex; }, [](TextureSheetAnimationModuleView& v, int x) { Of(v).textureSheetAnimation.rowIndex = x; })
        .Property("frameOverTime", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.frameOverTime; }, [](TextureSheetAnimationModuleView& v, MinMaxCurve x) { Of(v).textureSheetAnimation.frameOverTime = x; })
        .Property("startFrame", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.startFrame; }, [](TextureSheetAnimationModuleView& v, MinMaxCurve x) { Of(v).textureSheetAnimation.startFrame = x; })
        .Property("cycleCount", [](const TextureSheetAnimationModuleView& v) { return Of(v).textureSheetAnimation.cycleCount; }, [](TextureSheetAnimationModuleView& v, int x) { Of(v).textureSheetAnimation.cycleCount = x; });
    // Extend adds to a class that is already bound, so this has to stay after the Bind of the same
    // view. Valid burst indices run from 0 to burstCount - 1.
    Extend<EmissionModuleView>()
        .Property("burstCount", [](const EmissionModuleView& v) { return static_cast<int>(Of(v).emission.bursts.size()); })
        .Method("SetBursts", [](EmissionModuleView& v, std::vector<ParticleSystemBurst> b) { Of(v).emission.bursts = std::move(b); })
        .Method("GetBurst", [](const EmissionModuleView& v, int i) {
          const auto& b = Of(v).emission.bursts;
          // Indexing a vector does no check of its own, so the range is tested first. With three
          // bursts, 2 passes while 3 and -1 throw; with an empty list every index throws.
          if (i < 0 || static_cast<std::size_t>(i) >= b.size()) throw std::out_of_range("burst index out of range");
          // The burst is returned by value. To edit one, a script fetches it, changes it and
          // passes it to SetBurst.
          return b[static_cast<std::size_t>(i)];
        })
        .Method("SetBurst", [](EmissionModuleView& v, int i, ParticleSystemBurst burst) {
          auto& b = Of(v).emission.bursts;
          if (i < 0 || static_cast<std::size_t>(i) >= b.size()) throw std::out_of_range("burst index out of range");
          // Replaces an existing burst and cannot lengthen the list; adding one means passing a
          // whole new list to SetBursts.
          b[static_cast<std::size_t>(i)] = burst;
        });

    // Each module property builds a new view around the system's address, so views fetched at
    // different times all reach the same settings. The values after a method are its trailing
    // default arguments and repeat those in the class declaration; Simulate has three, which
    // leaves only the time required. After Stop, while particles are still alive, isPlaying,
    // isPaused and isStopped are all false, so scripts waiting for the end should use isStopped or
    // IsAlive.
    Bind<ParticleSystem>("Engine.ParticleSystem")
        .Base<Behaviour>()
        .Property("main", [](ParticleSystem& s) { return MainModuleView{&s}; })
        .Property("emission", [](ParticleSystem& s) { return EmissionModuleView{&s}; })
        .Property("shape", [](ParticleSystem& s) { return ShapeModuleView{&s}; })
        .Property("colorOverLifetime", [](ParticleSystem& s) { return ColorOverLifetimeModuleView{&s}; })
        .Property("sizeOverLifetime", [](ParticleSystem& s) { return SizeOverLifetimeModuleView{&s}; })
        .Property("textureSheetAnimation", [](ParticleSystem& s) { return TextureSheetAnimationModuleView{&s}; })
        .Field("randomSeed", &ParticleSystem::randomSeed)
        .Property("isPlaying", &ParticleSystem::isPlaying)
        .Property("isPaused", &ParticleSystem::isPaused)
        .Property("isStopped", &ParticleSystem::isStopped)
        .Property("isEmitting", &ParticleSystem::isEmitting)
        .Property("particleCount", &ParticleSystem::particleCount)
        .Property("time", &ParticleSystem::time)
        .Method("Play", &ParticleSystem::Play, true)
        .Method("Pause", &ParticleSystem::Pause, true)
        .Method("Stop", &ParticleSystem::Stop, true, ParticleSystemStopBehavior::StopEmitting)
        .Method("Clear", &ParticleSystem::Clear, true)
        .Method("Emit", &ParticleSystem::Emit)
        .Method("Simulate", &ParticleSystem::Simulate, true, true, true)
        .Method("IsAlive", &ParticleSystem::IsAlive, true);
    // Adds only the sort order; whatever else scripts can do with a renderer comes from the base
    // class binding.
    Bind<ParticleSystemRenderer>("Engine.ParticleSystemRenderer")
        .Base<Engine::Renderer>()
        .Field("sortMode", &ParticleSystemRenderer::sortMode);
  });
}

}  // namespace Engine
