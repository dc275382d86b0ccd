// Manager singletons, the frame scheduler, pools and the text digest.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/App/Util/GeneralYielder.h"
#include "GameEngine/Framework/Scripts/Base/Attributes/KV2ObsoleteAttribute.h"
#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Scripts/Base/Extensions/StringExtensions.h"
#include "Platform/Text/FormatException.h"
#include "GameEngine/Framework/Scripts/Base/Pool/ComponentPool.h"
#include "GameEngine/Framework/Scripts/Base/Pool/GameobjectPool.h"
#include "GameEngine/Framework/Scripts/Base/Pool/Example/PoolTester.h"
#include "GameEngine/Framework/Scripts/Base/Scheduler/Scheduler.h"
#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "GameEngine/Framework/Scripts/Base/Singletons/Singleton.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Time.h"
#include "tests/Support/Frames/EngineFixture.h"

using Lumeko::Framework::Base::Singleton::MonoSingleton;
using Lumeko::Framework::Schedulers::Scheduler;
using Lumeko::Framework::Schedulers::Timer;
namespace SM = Engine::SceneManagement;

namespace {

// Tiny singletons, factories and pools defined here count what the framework's base classes do to
// them, and the tests compare those counts with object state after ticks or frames. The scheduler
// is driven in two ways: directly through Tick, where exact order matters, and through engine
// frames, where scaled time matters. The counters are static and outlive a test, so BaseFixture
// zeroes Manager's before each one, while Plain's test zeroes its own. Destruction is checked
// after a further frame, through handles where the object itself may be gone.
struct Manager : MonoSingleton<Manager> {
  static inline int inits = 0, disposes = 0;
  void Init() override { ++inits; }
  void Dispose() override { ++disposes; }
};
// A second manager type, needed to show that different managers share one "Boot" parent.
struct OtherManager : MonoSingleton<OtherManager> {};

struct Plain : Lumeko::Framework::Base::Singleton::Singleton<Plain> {
  static inline int inits = 0;
  bool Init() override {
    ++inits;
    return true;
  }
  void Dispose() override {}
};

struct Member : Engine::ScriptBehaviour {};
// The count of objects made lets a test tell a reused member from a new one.
struct MemberFactory : Lumeko::Factory::IFactory<Member*> {
  int made = 0;
  Member* Create() override {
    ++made;
    return &Engine::GameObject::Create("member").AddComponent<Member>();
  }
};
// The base pool leaves the storing of the factory to its subclass. The type's name also matters,
// as the pool's root object is named after it.
struct MemberPool : Lumeko::Pool::ComponentPool<Member> {
  std::shared_ptr<Lumeko::Factory::IFactory<Member*>> factory;
  std::shared_ptr<Lumeko::Factory::IFactory<Member*>> GetFactory() const override { return factory; }
  void SetFactory(std::shared_ptr<Lumeko::Factory::IFactory<Member*>> f) override { factory = std::move(f); }
};

class BaseFixture : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Manager::inits = Manager::disposes = 0;
  }
};

}  // namespace

// With no Manager in the scene, the first Instance call creates one on an object named after the
// type; the second call returns it without another Init.
TEST_F(BaseFixture, MonoSingletonCreatedUnderBoot) {
  Manager* m = Manager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m, Manager::Instance());
  EXPECT_EQ(Manager::inits, 1);
  EXPECT_EQ(m->gameObject()->name(), "Manager");
  Engine::Transform* boot = m->transform()->parent();
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->gameObject()->name(), "Boot");
  EXPECT_EQ(OtherManager::Instance()->transform()->parent(), boot);  // same Boot
  EXPECT_EQ(m->gameObject()->scene(), SM::SceneManager::PersistentScene());
}

// A component already placed in a scene becomes the instance where it stands. A further one runs
// Init too, hence two inits, but does not take over while the first lives.
TEST_F(BaseFixture, MonoSingletonFoundInSceneAndReplacedAfterDestroySelf) {
  auto& go = Engine::GameObject::Create("placed");
  Manager& placed = go.AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &placed);
  EXPECT_EQ(placed.transform()->parent(), nullptr);  // not moved under Boot
  auto& second = Engine::GameObject::Create("second").AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &placed);  // the second does not replace the first, but still inits
  EXPECT_EQ(Manager::inits, 2);
  EXPECT_EQ(second.gameObject()->scene(), SM::SceneManager::PersistentScene());
  placed.DestroySelf();
  EXPECT_EQ(Manager::disposes, 1);
  // The frame lets the destruction finish, which leaves `second` as the Manager to be found.
  Frames(1);
  Manager* next = Manager::Instance();
  EXPECT_EQ(next, &second);  // an active one in the loaded scenes is found first
}

TEST_F(BaseFixture, PlainSingletonReleaseMakesAFreshOne) {
  Plain::inits = 0;
  auto first = Plain::InstancePtr();
  EXPECT_EQ(first, Plain::InstancePtr());
  EXPECT_EQ(Plain::inits, 1);
  Plain::Release();
  // `first` is still held here, so the new object cannot reuse its address and the comparison
  // below is meaningful.
  auto second = Plain::InstancePtr();
  EXPECT_NE(first, second);  // the old one stays valid for its holders
  EXPECT_EQ(Plain::inits, 2);
  // Leaves no instance behind for whatever runs next in the process.
  Plain::Release();
}

TEST_F(BaseFixture, SchedulerOrderAndFiniteRepeats) {
  Scheduler& s = *Scheduler::Instance();
  std::vector<std::string> events;
  s.AddUpdateEvent([&] { events.push_back("sub1"); });
  s.AddUpdateEvent([&] { events.push_back("sub2"); });
  // The test's own clock labels the fires in tenths of a second, so 2.0 s gives "t@20". Steps of
  // 0.5 are exact in binary, so the labels suffer no rounding.
  double clock = 0;
  s.Wait(2, 3, [&] { events.push_back("t@" + std::to_string(static_cast<int>(clock * 10))); });
  for (int i = 0; i < 5; ++i) {
    clock += 0.5;
    s.Tick(0.5f);
  }
  // The finite timer fires when 2 s have passed and at the two ticks after that.
  std::vector<std::string> fired;
  // The two subscribers also log in every tick, so the timer's entries are picked out by their
  // first letter.
  for (auto& e : events)
    if (e[0] == 't') fired.push_back(e);
  EXPECT_EQ(fired, (std::vector<std::string>{"t@20", "t@25"}));
  EXPECT_EQ(events[0], "sub1");
  EXPECT_EQ(events[1], "sub2");
  clock += 0.5;
  s.Tick(0.5f);
  clock += 0.5;
  s.Tick(0.5f);
  // The third and last fire falls at 3.0 s; after the tick at 3.5 s the timer is no longer listed.
  EXPECT_EQ(s.TimerCount(), 0u);
}

TEST_F(BaseFixture, SchedulerForeverTimerFollowsScaledTime) {
  int fires = 0;
  Scheduler::Instance()->Repeat(1.0f, [&] { ++fires; });
  // 70 frames make about 1.17 s, enough for one fire and well short of a second.
  Frames(70, 1.0 / 60);  // a little more than 1 s
  EXPECT_EQ(fires, 1);
  Engine::Time::SetTimeScale(0);
  Frames(120);
  EXPECT_EQ(fires, 1);  // time scale 0 holds it
  Engine::Time::SetTimeScale(1);
  Frames(60);
  EXPECT_EQ(fires, 2);
}

// Update events and timers treat changes made during a tick differently: subscriber changes wait
// for the next pass, while timer changes act at once. In the first tick "late" therefore still
// runs and "new" does not, but "second" is skipped and "added" fires.
TEST_F(BaseFixture, SchedulerChangesDuringTheWalk) {
  Scheduler& s = *Scheduler::Instance();
  std::vector<std::string> log;
  // Declared ahead of the subscriber that captures it by reference; the id is filled in below,
  // before the first tick reads it.
  std::uint64_t late = 0;
  s.AddUpdateEvent([&] {
    log.push_back("a");
    s.RemoveUpdateEvent(late);  // removed during the pass: still runs in this pass
    s.AddUpdateEvent([&] { log.push_back("new"); });  // runs from the next pass
  });
  late = s.AddUpdateEvent([&] { log.push_back("late"); });
  std::shared_ptr<Timer> second;
  auto first = s.Wait(0, [&] {
    log.push_back("first");
    s.Stop(second);  // stopped before its turn: neither ticked nor fired
    s.Wait(0, [&] { log.push_back("added"); });  // ticked in this walk
  });
  second = s.Wait(0, [&] { log.push_back("second"); });
  // Five repeats are allowed, so it is the Stop call in its task, not a used-up count, that takes
  // it off the list after one fire.
  auto self = s.Wait(0, 5, [&] {});
  // The timer owns its task, so capturing the shared pointer here would make the timer keep itself
  // alive; the weak one avoids that cycle.
  self->task = [&, weak = std::weak_ptr<Timer>(self)] {
    log.push_back("self");
    s.Stop(weak.lock());
  };
  s.Tick(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "late", "first", "self", "added"}));
  EXPECT_FALSE(second->IsListed());
  EXPECT_FALSE(self->IsListed());
  log.clear();
  s.ReStart(second);
  s.Tick(0.1f);
  // "a" has by now subscribed "new" twice, but the second of them waits for the following pass.
  // "late" is gone, and the restarted "second" fires at last.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "new", "second"}));
}

// The exception does not escape Tick, and a failed run uses up one of the two repeats, so two
// ticks give two errors and an unlisted timer.
TEST_F(BaseFixture, SchedulerTaskFailureIsLoggedAndCountsAsFired) {
  Scheduler& s = *Scheduler::Instance();
  auto t = s.Wait(0, 2, [] { throw std::runtime_error("task broke"); });
  s.Tick(0);
  s.Tick(0);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "task broke"), 2u);
  EXPECT_FALSE(t->IsListed());
}

TEST_F(BaseFixture, ComponentPoolReuseAndGrowth) {
  MemberPool pool;
  auto factory = std::make_shared<MemberFactory>();
  pool.SetFactory(factory);
  pool.Prewarm(5);
  // A second prewarm adds nothing, even with a larger number: five members stay available.
  pool.Prewarm(10);
  EXPECT_EQ(pool.Available.size(), 5u);
  Member* a = pool.Request();
  EXPECT_TRUE(a->gameObject()->activeSelf());
  pool.Return(a);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), pool.PoolRoot());
  EXPECT_EQ(pool.PoolRoot()->gameObject()->name(), "MemberPool");
  EXPECT_EQ(pool.Request(), a);  // most recently returned first
  // Five were prewarmed and `a` is out again, so four come from the pool and two from the factory,
  // which brings its total to 5 + 2 = 7.
  auto many = pool.Request(6);   // 4 left, then 2 new
  EXPECT_EQ(factory->made, 7);
  pool.Return(many);
  // The handle can be asked safely after the member is destroyed, which the raw pointer in `many`
  // cannot.
  Engine::Handle<Member> pooled(many[0]);
  pool.OnDisable();
  EXPECT_TRUE(pool.Available.empty());
  Frames(1);
  EXPECT_TRUE(pooled.IsNull());  // destroyed with the root
}

// The flag selects upper-case hex digits. A missing string gives no digest at all, rather than the
// digest of empty text.
TEST(StringExtensions, Md5) {
  using Lumeko::Framework::Extensions::StringExtensions;
  EXPECT_EQ(StringExtensions::ToMD5(std::string_view(""), false), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(StringExtensions::ToMD5(std::string_view("abc"), true), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(StringExtensions::ToMD5(std::optional<std::string>{}, false), std::nullopt);
}

TEST(KV2ObsoleteAttribute, DatedFormParsesExactly) {
  using Lumeko::Framework::Attributes::KV2ObsoleteAttribute;
  KV2ObsoleteAttribute a("use Load", true, "2021-03-04", "yyyy-MM-dd");
  EXPECT_TRUE(a.IsError());
  // The format has no time of day, so the parsed date stands at midnight.
  EXPECT_EQ(a.ObsoleteTime().ToString(), "2021-03-04 00:00:00");
  // Text that does not match the given format throws from the constructor; no other format is
  // tried.
  EXPECT_THROW(KV2ObsoleteAttribute("x", false, "04/03/2021", "yyyy-MM-dd"), Engine::Text::FormatException);
  EXPECT_EQ(KV2ObsoleteAttribute("only").Message(), "only");
}

namespace {
// Drops the completion handler and returns a fixed id, so a waiter can notice the end just by
// polling IsDone.
class FlagOperation : public Lumeko::App::Util::IYieldableAndAwaitable {
 public:
  bool done = false;
  std::uint64_t AddComplete(CompleteHandler) override { return 1; }
  void RemoveComplete(std::uint64_t) override {}
  bool IsDone() const override { return done; }
};
// The operation is passed by value so that the suspended routine holds its own reference to it.
// The counter is a plain pointer and has to outlive the routine's last step.
Engine::Routine WaitFor(std::shared_ptr<FlagOperation> op, int* after) {
  co_yield Lumeko::App::Util::Yield(op);
  ++*after;
}
}  // namespace

TEST_F(BaseFixture, RoutineWaitsOnAnOperation) {
  auto op = std::make_shared<FlagOperation>();
  int after = 0;
  auto* tool = Lumeko::Framework::Base::Tools::CoroutineTool::Instance();
  tool->StartCoroutine(WaitFor(op, &after));
  Frames(3);
  EXPECT_EQ(after, 0);
  op->done = true;
  // One frame is enough for the waiting routine to see the flag and run on past its yield.
  Frames(1);
  EXPECT_EQ(after, 1);
}

TEST_F(BaseFixture, GameobjectPoolCopiesTheTemplateAndResets) {
  Engine::Assets::SceneNode node;
  node.name = "Label";
  node.position = {1, 2, 3};
  node.children.push_back(Engine::Assets::SceneNode{});
  auto tmpl = std::make_shared<Engine::Assets::GameObjectTemplate>("label", node);
  auto& parent = Engine::GameObject::Create("labels");
  Lumeko::Pool::GameobjectPool pool;
  struct OtherFactory : Lumeko::Factory::IFactory<Engine::GameObject*> {
    Engine::GameObject* Create() override { return nullptr; }
  };
  // SetFactory accepts any object factory by type but keeps just the scene-object kind, so the
  // getter shows null afterwards.
  pool.SetFactory(std::make_shared<OtherFactory>());  // not a scene-object factory: stored as none
  EXPECT_EQ(pool.GetFactory(), nullptr);
  pool.SetFactory(std::make_shared<Lumeko::Factory::GameobjectFactory>(tmpl, parent.transform()));
  Engine::GameObject* a = pool.Request();
  EXPECT_EQ(a->name(), "Label");
  EXPECT_EQ(a->transform()->parent(), parent.transform());
  EXPECT_EQ(a->transform()->childCount(), 1);
  // Set before Return, where the name, position and rotation are put back to those of a plain new
  // object.
  pool.IsRest = true;
  // The template has no rotation of its own, so the object is turned here to make the reset of the
  // rotation visible.
  a->transform()->SetEulerAngles({0, 0, 45});
  pool.Return(a);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->name(), "GameObject");
  EXPECT_EQ(a->transform()->position(), Engine::Vector3::zero());
  EXPECT_EQ(a->transform()->rotation(), Engine::Quaternion::identity());
  EXPECT_EQ(pool.Request(), a);  // handed out again, still inactive
  // ComponentPool's Request activates what it hands out; with this pool the caller has to do it
  // for a reused object.
  EXPECT_FALSE(a->activeSelf());
  Engine::Handle<Engine::GameObject> h(a);
  pool.Destroy(a);
  Frames(1);
  EXPECT_TRUE(h.IsNull());
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Destroy a cube."), 1u);
}

TEST_F(BaseFixture, SamplePoolPlaysEachSystemOnceAndReturnsIt) {
  auto& go = Engine::GameObject::Create("tester");
  auto& tester = go.AddComponent<Lumeko::Pool::Example::PoolTester>();
  Frames(1);  // Start: ten systems requested and playing
  auto* pool = tester.pool();
  ASSERT_NE(pool, nullptr);
  EXPECT_TRUE(pool->Available.empty());
  auto systems = Engine::Object::FindObjectsOfType<Engine::ParticleSystem>();
  ASSERT_EQ(systems.size(), 10u);
  for (auto* s : systems) {
    EXPECT_TRUE(s->isEmitting());
    // The systems are placed within 5 units of the origin; the small margin absorbs float
    // rounding.
    EXPECT_LE(s->transform()->position().magnitude(), 5.0f + 1e-4f);
  }
  // At 60 frames a second this is 11 s, one more than the 10 s needed.
  Frames(60 * 11);  // 5 s of emission, then 5 s for the last particles to die
  EXPECT_EQ(pool->Available.size(), 10u);
  // Returned systems are inactive, so the search has to include inactive objects; otherwise the
  // loop would have nothing to check.
  for (auto* s : Engine::Object::FindObjectsOfType<Engine::ParticleSystem>(true)) EXPECT_FALSE(s->gameObject()->activeSelf());
}
