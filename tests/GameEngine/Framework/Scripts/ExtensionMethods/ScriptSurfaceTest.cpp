// The script-visible names: every listed type and static member is reachable under CS by its exact name
// (typos kept), and scene objects carry the 22 relay pairs.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

// Checks what Lua scripts can see of the engine by running Lua text in the fixture's environment
// and comparing the results in C++. Small probes go through Eval as single expressions; longer
// scenarios go through env->DoString, whose return values come back by index. Scene objects are
// built in C++ and handed over with SetGlobal before Lua names them. Some checks only ask whether
// a name resolves, while others call the event bus and component queries and compare the answers.
class Surface : public Lumeko::Testing::SurfaceFixture {};

TEST_F(Surface, ListedTypesAndStaticsAreReachable) {
  struct Case {
    const char* type;
    const char* member;  // nullptr: the type alone
  };
  const Case cases[] = {
      {"Lumeko.Framework.XLuas.XLuaManager", "ReCacheLua"},
      {"Lumeko.Framework.XLuas.XLuaManager", "CacheLuas"},
      {"Lumeko.Framework.XLuas.XLuaManager", "CacheLua"},
      {"Lumeko.Framework.XLuas.Views.LuaBehaviour", nullptr},
      {"Lumeko.Framework.Events.UIEventTrigger", "Get"},
      {"Lumeko.Framework.Events.UIEventTrigger.PassEventType", "PointOneByOne"},
      {"Lumeko.Framework.ExtensionMethods.GameObjectExtension", "DeleteAllLuaData"},
      {"Lumeko.Framework.ExtensionMethods.GameObjectExtension", "DeleteDieLuaData"},
      {"Lumeko.Framework.LuaDebug.LuaDebugTool", "getUserDataInfo"},
      {"Lumeko.Framework.LuaDebug.LuaValueInfo", nullptr},
      {"Lumeko.Framework.XLuas.CoroutineRunner", nullptr},
      {"DoTweenExtension", "To"},
      {"DoTweenExtension", "KillByString"},
      {"DoTweenExtension", "KillByInt"},
      {"AccessExtensions", nullptr},
      {"Lumeko.Framework.ExtensionMethods.ObjectExtension", nullptr},
      {"RectTransformExtension", nullptr},
      {"SpriteExtension", nullptr},
      {"TransformExtension", nullptr},
      {"SequenceExtension", nullptr},
      {"Engine.Tweening.TweenEngine", "Sequence"},
      {"Engine.Tweening.Ease", "OutQuad"},
      {"Engine.RectTransform", nullptr},
      {"Engine.EventSystems.PointerEventData", nullptr},
      {"Lumeko.Modules.Native.NativeProtocol", "UpdateBlackListWithPelloran"},
      {"Lumeko.Modules.Native.NativeProtocol", "PageBeginQuelin"},
      {"Lumeko.Modules.Native.NativeProtocol", "GetSharedPreferences"},
      {"Lumeko.Modules.Localization.LocalizationHelper", "GetSystemLanguageCultureCode"},
      {"Lumeko.Modules.Localization.LocalizationHelper", "OnSelectedLocaleChanged"},
      {"Lumeko.Modules.Data.GamePersistHelper", "CallStaticForString"},
      {"Lumeko.Modules.EventListener.CustomEventListener", "DispatchEvent"},
      {"Lumeko.Modules.Addressable.AddressablesManager", "ReleaseAsyncOperationHandles"},
      {"Lumeko.Modules.Addressable.AddressablesManager", "GetSprite"},
      {"Lumeko.Modules.Addressable.AsyncLoader.AddressablesAsyncLoader", "Recycle"},
      {"Lumeko.Modules.Addressable.AsyncLoader.ResourceWebRequester", "Get"},
      {"Lumeko.Modules.Addressable.AsyncLoader.AysncLoaderManger", "SetIgnoreModules"},
  };
  for (const Case& c : cases) {
    // A null member leaves the type path alone: SpriteExtension gives CS.SpriteExtension, while
    // Ease with OutQuad gives CS.Engine.Tweening.Ease.OutQuad.
    std::string expr = std::string("CS.") + c.type + (c.member ? std::string(".") + c.member : "");
    // The lookup runs inside pcall because indexing a nil part of the path raises a Lua error;
    // this way a missing name yields false for its own row and the loop goes on. Methods are
    // fetched here, not called.
    EXPECT_TRUE(Eval("(function() local ok, v = pcall(function() return " + expr + " end) return ok and v ~= nil end)()")
                    .As<bool>())
        << expr;
  }
  EXPECT_FALSE(Eval("CS.Lumeko.Framework.XLuas.XLuaManager.IsInit").As<bool>());
  EXPECT_TRUE(Eval("CS.Lumeko.Modules.Native.NativeProtocol.IsLKPackage()").As<bool>());
  // Instance members reached through the objects scripts get back (names kept as they are).
  EXPECT_FALSE(Eval("CS.Lumeko.Modules.Addressable.AsyncLoader.AysncLoaderManger.Instance.IsProsessRunning").As<bool>());
  EXPECT_TRUE(Eval("type(CS.Lumeko.Modules.Addressable.AsyncLoader.AysncLoaderManger.Instance.ClearCahingPre) == 'function'")
                  .As<bool>());
  // Get takes a dot because it is called on the type; IsDone needs the colon so that the loader is
  // passed as self. The loader has been given no work here and must report not done.
  EXPECT_FALSE(Eval("CS.Lumeko.Modules.Addressable.AsyncLoader.AddressablesAsyncLoader.Get():IsDone()").As<bool>());
}

TEST_F(Surface, SceneObjectsCarryTheRelayPairs) {
  Engine::GameObject& go = Engine::GameObject::Create("carrier");
  SetGlobal("go", &go);
  const char* pairs[] = {"StartEvent", "UpdateEvent", "FixedUpdateEvent", "LateUpdateEvent", "OnDestroyEvent",
                         "OnEnableEvent", "OnDisableEvent", "ApplicationPauseEvent", "OnCollisionEnterEvent",
                         "OnCollisionStayEvent", "OnCollisionExitEvent", "OnTriggerEnterEvent", "OnTriggerStayEvent",
                         "OnTriggerExitEvent", "OnCollisionEnter2DEvent", "OnCollisionStay2DEvent",
                         "OnCollisionExit2DEvent", "OnTriggerEnter2DEvent", "OnTriggerStay2DEvent",
                         "OnTriggerExit2DEvent", "OnDrawGizmosEvent", "OnDrawGizmosSelectedEvent"};
  for (const char* p : pairs) {
    std::string name = p;
    // Both halves of a pair are required: StartEvent asks for go.HandleStartEvent and
    // go.UnHandleStartEvent, so the 22 entries cover 44 functions. The lookup does not attach or
    // call a handler.
    EXPECT_TRUE(Eval("type(go.Handle" + name + ") == 'function' and type(go.UnHandle" + name + ") == 'function'")
                    .As<bool>())
        << name;
  }
}

}  // namespace

namespace {

// Removal has to recognise the Lua function that was added, so the same local f is passed both
// times; a second function literal would be a different value.
TEST_F(Surface, EventBusHandlersAreRemovedByTheSameFunction) {
  auto got = env->DoString(R"(
    local Bus = CS.Lumeko.Modules.EventListener.CustomEventListener
    local seen = {}
    local f = function(arg) seen[#seen + 1] = tostring(arg) end
    Bus.AddEventListener("surface.test", f)
    Bus.DispatchEvent("surface.test", "one")
    Bus.RemoveEventListener("surface.test", f)
    local after = Bus.HasEventListener("surface.test")
    Bus.DispatchEvent("surface.test")
    return table.concat(seen, ","), after
  )");
  // The dispatch after the removal has no argument, so a handler still attached would append
  // tostring(nil) and the result would read one,nil.
  EXPECT_EQ(got[0].As<std::string>(), "one");
  EXPECT_FALSE(got[1].As<bool>());
}

}  // namespace

namespace {

TEST_F(Surface, ComponentQueriesByType) {
  // Both objects get a RectTransform so that the upward query has a candidate at either level and
  // its answer shows where the search starts.
  Engine::GameObject& parent = Engine::GameObject::Create<Engine::RectTransform>("parent");
  Engine::GameObject& child = Engine::GameObject::Create<Engine::RectTransform>("child");
  child.transform()->SetParent(parent.transform(), false);
  child.AddComponent<Engine::UI::Image>();
  SetGlobal("parent", &parent);
  SetGlobal("child", &child);
  auto got = env->DoString(R"(
    local Image, Graphic = typeof(CS.Engine.UI.Image), typeof(CS.Engine.UI.Graphic)
    return child:GetComponent(Image) ~= nil, child:GetComponent(Graphic) ~= nil,
           parent:GetComponent(Image) == nil, parent:GetComponentInChildren(Image).gameObject.name,
           child:GetComponentInParent(typeof(CS.Engine.RectTransform)).gameObject.name,
           child:GetComponents(Graphic).Count
  )");
  EXPECT_TRUE(got[0].As<bool>());
  EXPECT_TRUE(got[1].As<bool>());  // a derived component matches its base type
  // GetComponent looks at the object alone: the Image one level down must not be found from the
  // parent, although GetComponentInChildren does reach it.
  EXPECT_TRUE(got[2].As<bool>());
  EXPECT_EQ(got[3].As<std::string>(), "child");
  // The upward search begins with the object itself, so the child's own RectTransform wins over
  // the parent's.
  EXPECT_EQ(got[4].As<std::string>(), "child");
  // The Image is counted once under its base type, and the RectTransform is not counted.
  EXPECT_EQ(got[5].As<int>(), 1);
}

}  // namespace
